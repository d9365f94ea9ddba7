#!/usr/bin/env bash
# Every figure in one go: the motion micro-benchmarks (when built), the start-up time and the cost
# of a walk, for a build folder and, when given, for a packaged (installed) Purrl as well.
#   bench/report.sh [BUILD_FOLDER] [PACKAGED]
# BUILD_FOLDER defaults to build. PACKAGED is an installed bin folder (e.g. /usr/bin), an install
# prefix holding bin/purrl, or a .deb file, which is unpacked to a temporary folder for the run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
packaged=${2:-}

[ -x "$build/purrl" ] || { echo "no purrl executable in $build" >&2; exit 2; }

unpacked=
trap '[ -n "$unpacked" ] && rm -rf "$unpacked"' EXIT
packaged_bin=
if [ -n "$packaged" ]; then
    if [ -f "$packaged" ] && [[ $packaged == *.deb ]]; then
        unpacked=$(mktemp -d /tmp/purrl-bench-package-XXXXXX)
        dpkg-deb -x "$packaged" "$unpacked" || exit 2
        packaged_bin=$unpacked/usr/bin
    elif [ -x "$packaged/bin/purrl" ]; then
        packaged_bin=$packaged/bin
    elif [ -x "$packaged/purrl" ]; then
        packaged_bin=$packaged
    else
        echo "no installed purrl found at $packaged" >&2
        exit 2
    fi
fi

section() { printf '\n== %s\n' "$*"; }

section "Build $(cd "$build" && pwd)"
if [ -f "$build/CMakeCache.txt" ]; then
    echo "build type: $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
echo "executable size: $(stat -c %s "$build/purrl") bytes"

benches=$(find "$build/bench" -maxdepth 1 -type f -name '*_bench' -perm -u+x 2>/dev/null)
if [ -n "$benches" ]; then
    for bench in $benches; do
        section "$(basename "$bench")"
        "$bench" --benchmark_counters_tabular=true 2>&1
    done
else
    section "motion micro-benchmarks"
    echo "not built (configure with -DPURRL_BUILD_BENCH=ON)"
fi

section "start-up, development run"
"$here/startup_benchmark.sh" "$build" 2>&1 | grep -v 'Failed to set fd limit'
section "walk, development run"
"$here/walk_benchmark.sh" "$build" 2>&1 | grep -v 'Failed to set fd limit'

if [ -n "$packaged_bin" ]; then
    section "Packaged $packaged"
    echo "executable size: $(stat -c %s "$packaged_bin/purrl") bytes"
    section "start-up, packaged run"
    "$here/startup_benchmark.sh" --packaged "$packaged_bin" 2>&1 | grep -v 'Failed to set fd limit'
    section "walk, packaged run"
    "$here/walk_benchmark.sh" --packaged "$packaged_bin" 2>&1 | grep -v 'Failed to set fd limit'
fi
