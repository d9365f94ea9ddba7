#!/usr/bin/env bash
# Builds the AppKit desktop (platform/mac/, unchanged) with the portable core against GNUstep's
# AppKit, for a run on an X display (tests/system/appkit_on_gnustep_test.sh): the program lands in
# FOLDER/purrl (default build-gnustep-run/). Incremental, and through ccache when there is one.
# Needs clang-16, gcc's libobjc and Debian's GNUstep (tools/setup-debian.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build-gnustep-run}"
compiler="$(command -v clang++-16)"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_OBJCXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root/tools/macos_check/gnustep_run" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_OBJCXX_COMPILER="$compiler" "${launcher[@]}" >/dev/null
cmake --build "$out" -j2
