#!/usr/bin/env bash
# What can be checked of the macOS build on Linux, on every run of tools/test.sh. Fails on any fault.
#  1. Every file of platform/mac/ compiled with clang against Debian's GNUstep headers for AppKit and
#     Foundation, and our declarations (tools/macos_check/) of the few calls GNUstep lacks, with
#     warnings as errors: a misspelt selector, a wrong type or an unknown name fails. mac_platform.mm
#     makes an object of every class of the back end, so a class that leaves out a method of
#     platform/platform.h fails too.
#  2. Everything else a Mac compiles (the program's plain C++, the entries, the test desktop, the unit
#     tests) compiled as a Mac would: strict POSIX without _GNU_SOURCE, the Linux-only names taken
#     away and the Mac's branches chosen (tools/macos_check/as_on_a_mac.h), so that a call only Linux
#     or glibc has (pipe2, accept4, SOCK_CLOEXEC, MSG_NOSIGNAL, O_PATH, epoll) fails. Then the plain
#     C++ (core, test desktop, the recordings' decoder) and its unit tests built with clang and
#     libc++, the standard library of macOS, with GoogleTest built from Debian's sources, and run.
#  3. With PURRL_MACOS_SDK naming an Apple SDK folder, the Mac build compiled against it for arm64
#     and x86_64 with every warning an error, and both executables linked into Mach-O
#     (tools/macos_check/against_apple_sdk.sh). Without it, one line says the stage was skipped.
#  4. Both bundles' Info.plist filled in from its template and read back by a property-list parser,
#     beside the icon file and the assets laid out as the macOS build lays them out.
# Not checked here without the SDK, only by a Mac (.github/workflows/macos.yml): a selector or
# constant GNUstep has and AppKit lacks; an AppKit argument of the wrong enum type (GNUstep's enums
# are plain integers where Apple's are typed); an API newer than the oldest macOS we run on. Not
# checked here at all: running on a real Mac.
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

echo "== the plain C++ and its unit tests with clang and libc++: configured"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out/libcxx" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DPURRL_BUILD_QT=OFF -DPURRL_BUILD_BENCH=OFF -DPURRL_FMA_MOTION_TESTS=OFF \
    -DPURRL_GTEST_SOURCE=/usr/src/googletest "${launcher[@]}" >/dev/null

echo "== the Mac build against Apple's SDK (arm64 and x86_64)"
if [ -n "${PURRL_MACOS_SDK:-}" ]; then
    tools/macos_check/against_apple_sdk.sh "$PURRL_MACOS_SDK" "$out"
else
    echo "   skipped: PURRL_MACOS_SDK is not set, so no Apple SDK to compile and link against (README, macOS)"
fi

echo "== the portable C++ as a Mac compiles it: strict POSIX, the Mac's branches"
# Everything the Mac build compiles outside platform/mac/: the program's plain C++, the entries, the
# test desktop and the unit tests (the recordings' decoder and its test are Linux's own).
source tools/macos_check/mac_sources.sh
portable=("${core[@]}" "${entries[@]}" "${tests[@]}")
system_headers="$out/system_headers.h"
grep -ho '^#include <[^>]*>' "${portable[@]}" startup/*.h appearance/*.h motion/*.h presentation/*.h \
    controls/*.h platform/*.h platform/{requests,settings,files,process}/*.h platform/fake/*.h platform/mac/mac_platform.h tests/support/*.h | sort -u >"$system_headers"
portable_flags=(-std=c++20 -stdlib=libc++ -fsyntax-only -U_GNU_SOURCE -D_XOPEN_SOURCE=700
    -DPURRL_SYSTEM_HEADERS="\"$system_headers\"" -include tools/macos_check/as_on_a_mac.h
    -I. -I"$out/libcxx/generated" -Itools/macos_check/include -DPURRL_SOURCE_DIR="\"$root\""
    -isystem /usr/src/googletest/googletest/include -isystem /usr/src/googletest/googlemock/include
    -Wall -Wextra -Werror)
printf '%s\0' "${portable[@]}" | xargs -0 -P2 -n1 "$cxx" "${portable_flags[@]}"
echo "   ${#portable[@]} files compiled"

echo "== the plain C++ and its unit tests with clang and libc++, built and run"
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
