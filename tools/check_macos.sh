#!/usr/bin/env bash
# What can be checked of the macOS build on Linux, on every run of tools/test.sh. Fails on any fault.
#  1. Every file of platform/mac/ compiled with clang against Debian's GNUstep headers for AppKit and
#     Foundation, and our declarations (tools/macos_check/) of the few calls GNUstep lacks, with
#     warnings as errors: a misspelt selector, a wrong type or an unknown name fails. mac_platform.mm
#     makes an object of every class of the back end, so a class that leaves out a method of
#     platform/platform.h fails too.
#  2. The plain C++ (core, test desktop, the recordings' decoder) and its unit tests built with clang
#     and libc++, the standard library of macOS, with GoogleTest built from Debian's sources, and run.
#  3. Both bundles' Info.plist filled in from its template and read back by a property-list parser,
#     beside the icon file and the assets laid out as the macOS build lays them out.
# Not checked here: linking against Apple's frameworks and running there, which only a Mac does
# (.github/workflows/macos.yml).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
# LLVM 16 and its libc++: what Xcode 15's compiler and standard library are made from. Debian's
# default clang 14 has an older libc++, which lacks parts of C++20 a Mac has.
cc=clang-16
cxx=clang++-16
out="${PURRL_MACOS_CHECK_DIR:-$root/build-macos-check}"
mkdir -p "$out"

echo "== platform/mac/ against GNUstep"
objc_runtime_headers="$(gcc -print-file-name=include)"  # GNUstep on Debian uses gcc's libobjc
# The calling conventions of GNUstep's runtime; manual reference counting, as on the Mac (the
# runtime has no ARC).
objc_flags=(-x objective-c++ -std=c++20 -stdlib=libc++ -fobjc-runtime=gcc -fobjc-exceptions -fno-objc-arc
    -fconstant-string-class=NSConstantString
    -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1
    -I/usr/include/GNUstep -idirafter "$objc_runtime_headers" -Itools/macos_check/include
    -include tools/macos_check/appkit_since_gnustep.h -I.
    -Wall -Wextra -Werror -Werror=objc-method-access)
for source in platform/mac/*.mm; do
    "$cxx" "${objc_flags[@]}" -c "$source" -o "$out/$(basename "$source" .mm).o"
done
echo "   $(ls platform/mac/*.mm | wc -l) files compiled"

echo "== the plain C++ and its unit tests with clang and libc++"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out/libcxx" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DPURRL_BUILD_QT=OFF -DPURRL_BUILD_BENCH=OFF -DPURRL_FMA_MOTION_TESTS=OFF \
    -DPURRL_GTEST_SOURCE=/usr/src/googletest "${launcher[@]}" >/dev/null
cmake --build "$out/libcxx" -j2 --target purrl_tests
if ldd "$out/libcxx/tests/purrl_tests" | grep -q 'libstdc++'; then
    echo "check_macos: the unit tests were linked against libstdc++, not libc++" >&2
    exit 1
fi
"$out/libcxx/tests/purrl_tests" --gtest_brief=1

echo "== the bundles' Info.plist, icon and assets"
bundles="$out/bundles"
rm -rf "$bundles"
minimum="$(sed -n 's/^set(CMAKE_OSX_DEPLOYMENT_TARGET "\([0-9.]*\)".*/\1/p' CMakeLists.txt)"
cmake -DPURRL_BUNDLE_ID=com.example.purrl -DOUTPUT_DIR="$bundles" -DCMAKE_OSX_DEPLOYMENT_TARGET="$minimum" \
    -P cmake/macos_info_plist.cmake
for name in "Purrl" "Purrl English"; do
    contents="$bundles/$name.app/Contents"
    mkdir -p "$contents/MacOS" "$contents/Resources"
    mv "$bundles/Info-$name.plist" "$contents/Info.plist"
    cp assets/purrl.icns "$contents/Resources/"
    cmake -DSOURCE="$root/assets" -DDESTINATION="$contents/Resources/assets" -P cmake/macos_copy_assets.cmake
done
python3 tools/macos_check/check_bundle.py "$bundles/Purrl.app" com.example.purrl
python3 tools/macos_check/check_bundle.py "$bundles/Purrl English.app" com.example.purrl.en
echo "   both bundles read back"
