#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/*_fuzz.cpp, libFuzzer with ASan and UBSan) in their own build
# folder with clang, then runs each for a bounded time from its seed corpus. What a run finds is
# kept in build-fuzz/findings/<target>/ (the crashing input) and the corpus it grew in
# build-fuzz/corpus/<target>/; the seeds in tests/fuzz/corpus/ are never written to.
#   tools/fuzz.sh [TARGET ...]     PURRL_FUZZ_SECONDS (default 60 a target)
# The build is heavy: on a shared machine run it under the build lock.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${PURRL_FUZZ_BUILD:-$source_dir/build-fuzz}
seconds=${PURRL_FUZZ_SECONDS:-60}

command -v clang++ >/dev/null || { echo "the fuzz targets need clang++ (tools/setup-debian.sh installs it)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPURRL_FUZZ=ON \
    -DPURRL_BUILD_TESTS=OFF -DPURRL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target purrl_fuzzers

# Fresh seeds beside the ones in the tree: the crafted recordings, our own recordings, one of them as
# Apple Lossless when ffmpeg is at hand, and our own small pictures.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
recordings=("$source_dir"/assets/audio/*.m4a)
if command -v ffmpeg >/dev/null; then
    ffmpeg -nostdin -loglevel error -y -i "$source_dir/assets/audio/meow-short.m4a" -c:a alac "$seeds/lossless.m4a" &&
        recordings+=("$seeds/lossless.m4a")
fi
"$build/tests/fuzz/purrl_fuzz_seeds" "$seeds" "${recordings[@]}"
# Our own small pictures: the icon's smaller sizes and the standing cats.
mkdir -p "$seeds/png"
cp "$source_dir"/assets/icons/purrl-{16,22,24,32,48,64}.png "$source_dir"/assets/cat[0-9].png "$seeds/png/"

if (($#)); then
    targets=("$@")
else
    targets=()
    for source in "$source_dir"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

failed=()
for target in "${targets[@]}"; do
    short=${target%_fuzz}
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    # Seeds by the target's full or short name, in the tree or freshly written.
    seed_dirs=()
    for dir in "$source_dir/tests/fuzz/corpus/$target" "$source_dir/tests/fuzz/corpus/$short" "$seeds/$short"; do
        [ -d "$dir" ] && seed_dirs+=("$dir")
    done
    # libpng reports each broken picture on standard error itself: the target's standard error is
    # closed, and the fuzzer and the sanitizers report through a copy of it.
    quiet=()
    [ "$target" = png_fuzz ] && quiet=(-close_fd_mask=2)
    echo "== $target: ${seconds} s from ${#seed_dirs[@]} seed folder(s)"
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${quiet[@]}" \
        -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seed_dirs[@]}" 2>"$build/$target.log"; then
        failed+=("$target")
        tail -n 40 "$build/$target.log" >&2
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
    fi
done
if ((${#failed[@]})); then
    echo "found faults: ${failed[*]} (inputs in $build/findings/)" >&2
    exit 1
fi
echo "no faults found"
