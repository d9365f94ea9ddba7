#!/usr/bin/env bash
# The Mac build against Apple's own SDK, for arm64 and x86_64 at the oldest macOS the bundles run on:
# every file the Mac build compiles, with its flags and every warning an error (availability and
# deprecation included), then both executables linked into Mach-O by ld64.lld against the SDK's
# .tbd stubs, nothing left undefined. This is what catches a GNUstep-only name, an AppKit enum of
# the wrong type, an API newer than the target without @available, a POSIX call glibc declares and
# macOS lacks, and a libc++ call newer than the target.
#
#   tools/macos_check/against_apple_sdk.sh SDK OUT   (OUT: the folder of tools/check_macos.sh)
#
# SDK is an Xcode SDK folder (usr/include, usr/lib, System/Library/Frameworks) or the flat layout
# of the public snapshot mitchellh/zig-build-macos-sdk (include/, lib/, Frameworks/). Never copy
# any of it into this tree. Called by tools/check_macos.sh when PURRL_MACOS_SDK is set.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
sdk="$(cd "$1" && pwd)"
out="$2/apple-sdk"
rm -rf "$out"
mkdir -p "$out"

# One sysroot either way: the flat layout is seen through links laid out as Xcode lays it out.
if [ -d "$sdk/usr/include" ] && [ -d "$sdk/System/Library/Frameworks" ]; then
    sysroot="$sdk"
elif [ -d "$sdk/include" ] && [ -d "$sdk/Frameworks" ]; then
    sysroot="$out/sysroot"
    mkdir -p "$sysroot/usr" "$sysroot/System/Library"
    ln -s "$sdk/include" "$sysroot/usr/include"
    ln -s "$sdk/lib" "$sysroot/usr/lib"
    ln -s "$sdk/Frameworks" "$sysroot/System/Library/Frameworks"
else
    echo "check_macos: $sdk is not an SDK folder (no usr/include and System/Library/Frameworks, nor include/ and Frameworks/)" >&2
    exit 1
fi
if [ ! -d "$sysroot/usr/include/c++/v1" ]; then
    echo "check_macos: $sdk has no libc++ headers (usr/include/c++/v1)" >&2
    exit 1
fi

minimum="$(sed -n 's/^set(CMAKE_OSX_DEPLOYMENT_TARGET "\([0-9.]*\)".*/\1/p' CMakeLists.txt)"
frameworks=(AppKit Foundation AVFoundation QuartzCore)

# Some SDK snapshots leave out AVFoundation. Then our declaration of the few AVAudioPlayer calls the
# program makes stands in for its header, and a stub naming the class for its library.
extra_framework_dirs=()
if [ ! -d "$sysroot/System/Library/Frameworks/AVFoundation.framework" ]; then
    shim="$out/frameworks/AVFoundation.framework"
    mkdir -p "$shim"
    ln -s "$root/tools/macos_check/include/AVFoundation" "$shim/Headers"
    python3 tools/macos_check/tbd_stub.py "$shim/AVFoundation.tbd" \
        /System/Library/Frameworks/AVFoundation.framework/Versions/A/AVFoundation --objc-class AVAudioPlayer
    extra_framework_dirs=(-F "$out/frameworks")
    echo "   this SDK has no AVFoundation: AVAudioPlayer as tools/macos_check/include/AVFoundation declares it"
fi

# What the Mac build compiles: core, entries and tests, and platform/mac/.
source tools/macos_check/mac_sources.sh

# The build settings header as the configure of tools/check_macos.sh made it.
generated="$2/libcxx/generated"
[ -f "$generated/startup/build_settings.h" ] || { echo "check_macos: $generated holds no build settings" >&2; exit 1; }
cxx=clang++-16

for arch in arm64 x86_64; do
    objects="$out/$arch"
    mkdir -p "$objects"
    # The Mac build's flags (RelWithDebInfo, C++20 without extensions, -Wall -Wextra; platform/mac/
    # with manual reference counting), the SDK's own libc++ headers rather than the ones beside this
    # clang, every warning an error and availability checked against the oldest macOS we run on.
    flags=(-target "$arch-apple-macos$minimum" -isysroot "$sysroot" "${extra_framework_dirs[@]}"
        -std=c++20 -nostdinc++ -isystem "$sysroot/usr/include/c++/v1" -O2
        -I. -I"$generated" -DPURRL_SOURCE_DIR="\"$root\""
        -Wall -Wextra -Werror -Wunguarded-availability -Wdeprecated-declarations)
    export cxx objects
    export flags_file="$objects/flags"
    all=("${core[@]}" platform/mac/*.mm "${entries[@]}" "${tests[@]}")
    # Arrays do not cross into xargs' shells: each one gets the flags through a file.
    printf '%s\0' "${flags[@]}" >"$flags_file"
    # A file that fails ends the stage at once (status 255 stops xargs).
    printf '%s\0' "${all[@]}" | xargs -0 -P2 -n1 bash -c '
        mapfile -d "" flags <"$flags_file"
        source="$1"
        object="$objects/$(echo "$source" | tr / _).o"
        case "$source" in
            *.mm) "$cxx" "${flags[@]}" -x objective-c++ -fno-objc-arc -c "$source" -o "$object" ;;
            tests/*) "$cxx" "${flags[@]}" -isystem /usr/src/googletest/googletest/include \
                         -isystem /usr/src/googletest/googlemock/include -fsyntax-only "$source" ;;
            *) "$cxx" "${flags[@]}" -c "$source" -o "$object" ;;
        esac || exit 255' compile
    echo "   $arch: ${#all[@]} files compiled against the SDK, no warning"

    program_objects=()
    for source in "${core[@]}" platform/mac/*.mm; do program_objects+=("$objects/$(echo "$source" | tr / _).o"); done
    link=(ld64.lld-16 -arch "$arch" -platform_version macos "$minimum" "$minimum" -syslibroot "$sysroot"
        "${extra_framework_dirs[@]}" -undefined error -dead_strip)
    for framework in "${frameworks[@]}"; do link+=(-framework "$framework"); done
    libraries=(-lobjc)
    # The C library and libc++ as the SDK ships them; a snapshot without their stubs gets stubs of
    # what the program calls of them. Every such call already got past the SDK's own headers above,
    # with their availability, so what the link still judges is AppKit, Foundation, AVFoundation,
    # QuartzCore, the Objective-C runtime and the program's own symbols.
    if [ -e "$sysroot/usr/lib/libSystem.tbd" ] || [ -e "$sysroot/usr/lib/libSystem.B.tbd" ]; then
        libraries+=(-lc++ -lSystem)
    else
        stubs="$out/stubs-$arch"
        mkdir -p "$stubs"
        : >"$stubs/undefined.txt"
        for entry in main en; do
            "${link[@]}" "${libraries[@]}" --error-limit=0 -o /dev/null "${program_objects[@]}" \
                "$objects/startup_entry_$entry.cpp.o" 2>>"$stubs/undefined.txt" || true
        done
        python3 tools/macos_check/tbd_stub.py --runtime-from-lld-errors "$stubs/undefined.txt" "$stubs" "$arch"
        libraries+=(-L"$stubs" -lc++ -lSystem)
    fi
    for entry in main en; do
        executable="$out/purrl-$entry-$arch"
        "${link[@]}" -o "$executable" "${program_objects[@]}" "$objects/startup_entry_$entry.cpp.o" "${libraries[@]}"
        description="$(file -b "$executable")"
        case "$description" in
            "Mach-O 64-bit "*"executable"*) ;;
            *) echo "check_macos: $executable is not a Mach-O executable: $description" >&2; exit 1 ;;
        esac
    done
    echo "   $arch: both executables linked into Mach-O, nothing undefined ($(file -b "$out/purrl-main-$arch" | cut -d, -f1))"
done
