# What the Mac build compiles (cmake/macos.cmake with CMakeLists.txt), as lists both Mac checks
# share; sourced from the repository's root by tools/check_macos.sh and against_apple_sdk.sh.
#   core     the program's plain C++, without its entries
#   entries  the two programs' main()s
#   tests    the test desktop and the unit tests
# platform/mac/*.mm comes on top of these.
core=()
for source in startup/*.cpp appearance/*.cpp motion/*.cpp presentation/*.cpp controls/*.cpp platform/*.cpp \
    platform/{requests,settings,files,process}/*.cpp; do
    case "$source" in startup/entry_*.cpp) ;; *) core+=("$source") ;; esac
done
entries=(startup/entry_main.cpp startup/entry_en.cpp)
tests=()
for source in platform/fake/*.cpp tests/*_test.cpp tests/platform/*/*_test.cpp; do
    # The recordings' decoder is Linux's own: a Mac plays the recordings itself.
    [ "$source" = tests/platform/audio/sound_decoding_test.cpp ] || tests+=("$source")
done
