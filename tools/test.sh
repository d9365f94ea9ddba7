#!/usr/bin/env bash
# Builds Purrl and runs every test: the unit tests and the tests of the real program on a private
# X display, then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# real program, built with both, through the requests of a second start and --quit.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPURRL_SANITIZE=ON -DPURRL_BUILD_QT=OFF \
    -DPURRL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j2 --target purrl_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -L unit

# The sanitizers stop the program at their first finding, so a clean run ends with status 0.
cmake -S . -B build-asan-qt -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPURRL_SANITIZE=ON -DPURRL_BUILD_TESTS=ON \
    -DPURRL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan-qt -j2 --target purrl
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan-qt --output-on-failure -R '^system\.request_lifetime_test$'

tools/check_macos.sh
