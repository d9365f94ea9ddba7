#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that building, running and testing Purrl need,
# skipping the ones already there. Run as root (or through sudo). Every name below is the package's
# own, as dpkg-query reports it installed (not a name another package provides), so on a machine
# that has everything this does nothing and reaches for no network.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config dpkg-dev file
    qt6-base-dev qt6-svg-dev libpulse-dev libx11-dev libxext-dev libgl-dev libfaad-dev
    libgtest-dev libgmock-dev libbenchmark-dev locales
    # the Debian package and its checks
    build-essential debhelper lintian appstream
    # run: a font with Hangul
    fonts-noto-cjk
    # tests on a real X display and a private sound server, and the recording of a run without a display
    xvfb xauth xcompmgr openbox hsetroot trayer xdotool x11-utils x11-xserver-utils imagemagick librsvg2-bin ffmpeg dbus dbus-x11 python3 python3-numpy desktop-file-utils
    pulseaudio pulseaudio-utils
    # the fuzz targets (tools/fuzz.sh): clang with libFuzzer and the sanitizers' runtimes
    clang libclang-rt-14-dev
    # tests in Wayland sessions: GNOME's and KDE's compositors with Xwayland, a Wayland window that
    # logs the clicks it gets, and Qt's Wayland plugin, which a desktop user has too
    mutter kwin-wayland weston xwayland qt6-wayland procps
    # the check of the macOS build (tools/check_macos.sh): the AppKit desktop compiled against
    # GNUstep's headers, the plain C++ and its tests with LLVM 16's clang and libc++, GoogleTest's sources
    libgnustep-gui-dev libgnustep-base-dev libobjc-12-dev clang-16 libc++-16-dev libc++abi-16-dev googletest
    # its Apple-SDK stage, when an SDK is at hand: Mach-O linked by LLVM 16's ld64.lld
    lld-16
    # the AppKit desktop run on GNUstep (tests/system/appkit_on_gnustep_test.sh): GNUstep's X11 back end,
    # its notification server (gdnc), and strace, which records where the program writes
    gnustep-back0.29 gnustep-base-runtime strace
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
