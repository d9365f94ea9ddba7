#!/usr/bin/env python3
"""Reads back what the macOS build puts in an application bundle, as the system would read it.

    check_bundle.py APP_FOLDER EXPECTED_IDENTIFIER

APP_FOLDER is a bundle laid out as cmake/macos.cmake lays it out (Contents/Info.plist,
Contents/Resources/...). Fails with a message on the first thing that is wrong.
"""

import pathlib
import plistlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import make_icns  # noqa: E402

ICON_TYPES = {kind for kind, _ in make_icns.TYPES}


def fail(message):
    raise SystemExit(f"check_bundle: {message}")


def main(app, identifier):
    app = pathlib.Path(app)
    contents = app / "Contents"
    try:
        with open(contents / "Info.plist", "rb") as file:
            info = plistlib.load(file)
    except Exception as error:  # a parser's complaint, whatever its kind
        fail(f"{app.name}: Info.plist does not parse: {error}")

    expected = {
        "CFBundleIdentifier": identifier,
        "CFBundleExecutable": app.stem,
        "CFBundleName": app.stem,
        "CFBundlePackageType": "APPL",
        "CFBundleShortVersionString": "1.2",
        "CFBundleVersion": "1.2",
        "NSHighResolutionCapable": True,
        "NSPrincipalClass": "NSApplication",
    }
    for key, value in expected.items():
        if info.get(key) != value:
            fail(f"{app.name}: {key} is {info.get(key)!r}, not {value!r}")
    minimum = info.get("LSMinimumSystemVersion", "")
    if not all(part.isdigit() for part in minimum.split(".")) or int(minimum.split(".")[0]) < 11:
        fail(f"{app.name}: LSMinimumSystemVersion {minimum!r} is not a version from 11 on (arm64 needs 11)")
    if "@" in repr(info):
        fail(f"{app.name}: a placeholder was left unfilled")

    resources = contents / "Resources"
    icon = resources / info.get("CFBundleIconFile", "")
    try:
        kinds = {kind for kind, _ in make_icns.read_icns(icon.read_bytes())}
    except (OSError, ValueError) as error:
        fail(f"{app.name}: icon {icon.name}: {error}")
    if kinds != ICON_TYPES:
        fail(f"{app.name}: the icon holds {sorted(kinds)}, not every size {sorted(ICON_TYPES)}")

    # What the program reads from its resource root.
    assets = resources / "assets"
    cats = sorted(p.name for p in assets.glob("cat*.png"))
    meows = sorted(p.name for p in (assets / "audio").glob("*.m4a"))
    if not cats or not meows or not (assets / "purrl-icon.png").is_file():
        fail(f"{app.name}: assets missing (cats {cats}, sounds {meows})")
    for cat in cats:
        for series in ("walk", "run"):
            if not list((assets / cat[:-4]).glob(f"{series}-*.png")):
                fail(f"{app.name}: {cat} has no {series} cycle beside it")
    if (assets / "sources").exists() or (assets / "icons").exists():
        fail(f"{app.name}: the assets' sources or the Linux icons were copied in")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
