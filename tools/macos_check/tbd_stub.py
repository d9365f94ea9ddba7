#!/usr/bin/env python3
"""Text stubs (.tbd) for the Apple-SDK stage of tools/check_macos.sh, where an SDK snapshot leaves
a library out. Two uses:

  tbd_stub.py OUT INSTALL_NAME --objc-class NAME...
      a framework stub that exports the named Objective-C classes;
  tbd_stub.py --runtime-from-lld-errors ERRORS DIR ARCH
      libSystem.tbd and libc++.tbd in DIR, exporting what a first link reported undefined of the C
      library and the C++ runtime. Anything else undefined (the program's own symbols, a class or
      constant of a framework the SDK has) fails, naming it.
"""
import re
import sys

ARCHES = "[ arm64-macos, x86_64-macos ]"


def write_stub(path, install_name, symbols=(), objc_classes=()):
    lines = ["--- !tapi-tbd", "tbd-version: 4", f"targets: {ARCHES}", f"install-name: '{install_name}'",
             "current-version: 1", "exports:", f"  - targets: {ARCHES}"]
    if symbols:
        lines.append("    symbols: [ " + ", ".join(sorted(symbols)) + " ]")
    if objc_classes:
        lines.append("    objc-classes: [ " + ", ".join(sorted(objc_classes)) + " ]")
    lines.append("...")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


# Names that only a framework or the program itself defines: never stubbed.
NOT_RUNTIME = re.compile(r"^(_OBJC_(CLASS|METACLASS|EHTYPE|IVAR)_\$_|_(NS|kCF|CF|CG|CA|kCA|AV|kAV)[A-Z_]"
                         r"|__ZN?K?\d*5purrl|__ZTVN5purrl|__ZTIN5purrl|__ZTSN5purrl)")
CXX_RUNTIME = re.compile(r"^(__Z|___cxa_|___gxx_|___dynamic_cast)")


def runtime_stubs(errors_path, folder, arch):
    text = open(errors_path).read()
    undefined = sorted(set(re.findall(r"undefined symbol: (\S+)", text)))
    others = [line for line in text.splitlines() if "error:" in line and "undefined symbol" not in line]
    if others:
        sys.exit(f"check_macos: the {arch} link failed otherwise:\n" + "\n".join(others))
    wrong = [name for name in undefined if NOT_RUNTIME.match(name)]
    if wrong:
        sys.exit(f"check_macos: undefined in the {arch} link, and not the C library's or libc++'s:\n  "
                 + "\n  ".join(wrong))
    cxx = [name for name in undefined if CXX_RUNTIME.match(name)]
    # The linker asks for dyld's binder itself once a libSystem is there.
    c = [name for name in undefined if not CXX_RUNTIME.match(name)] + ["dyld_stub_binder"]
    write_stub(f"{folder}/libc++.tbd", "/usr/lib/libc++.1.dylib", cxx)
    write_stub(f"{folder}/libSystem.tbd", "/usr/lib/libSystem.B.dylib", c)
    print(f"   {arch}: this SDK has no libSystem or libc++ stubs: {len(c) - 1} C library and {len(cxx)} C++ runtime "
          "symbols taken as its headers declared them")


def main(argv):
    if argv[1] == "--runtime-from-lld-errors":
        runtime_stubs(argv[2], argv[3], argv[4])
        return
    out, install_name = argv[1], argv[2]
    classes = argv[argv.index("--objc-class") + 1:] if "--objc-class" in argv else []
    write_stub(out, install_name, objc_classes=classes)


if __name__ == "__main__":
    main(sys.argv)
