#!/usr/bin/env bash
# Has Apple notarize one file (a zipped bundle or a disk image), waits for the verdict and fails
# unless it is "Accepted", printing Apple's log of the findings. On a Mac, from the macOS workflow.
# Usage: tools/macos_notarize.sh FILE
# Needs NOTARY_KEY_FILE (the .p8 key), NOTARY_API_KEY_ID and NOTARY_API_ISSUER_ID.
set -euo pipefail
file="$1"
credentials=(--key "$NOTARY_KEY_FILE" --key-id "$NOTARY_API_KEY_ID" --issuer "$NOTARY_API_ISSUER_ID")
result="$(xcrun notarytool submit "$file" "${credentials[@]}" --wait --timeout 30m --output-format json)"
echo "$result"
field() { python3 -c 'import json, sys; print(json.loads(sys.argv[1]).get(sys.argv[2], ""))' "$result" "$1"; }
if [ "$(field status)" != "Accepted" ]; then
    id="$(field id)"
    if [ -n "$id" ]; then xcrun notarytool log "$id" "${credentials[@]}" || true; fi
    echo "macos_notarize: $file was not accepted" >&2
    exit 1
fi
