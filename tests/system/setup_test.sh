#!/usr/bin/env bash
# tools/setup-debian.sh on a machine that has everything (as here, after it has run once): it finds
# every package installed under the name it asks for, so it runs neither apt-get nor sudo.
source "$(dirname "$0")/lib.sh"

stubs="$scratch/stubs"
mkdir -p "$stubs"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$scratch/calls" >"$stubs/$tool"
    chmod +x "$stubs/$tool"
done

PATH="$stubs:$PATH" "$PURRL_SOURCE/tools/setup-debian.sh" >"$scratch/setup.out" 2>&1
status=$?
check "it ends well" [ $status -eq 0 ]
check "it asks for nothing to be installed" [ ! -s "$scratch/calls" ]
[ -s "$scratch/calls" ] && sed 's/^/  called: /' "$scratch/calls"

finish
