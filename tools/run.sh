#!/usr/bin/env bash
# Builds Purrl and starts it on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target purrl purrl_en

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec tools/record-without-display.sh build
fi
if [ "${PURRL_LANGUAGE:-}" = en ]; then
    exec build/purrl_en
fi
exec build/purrl
