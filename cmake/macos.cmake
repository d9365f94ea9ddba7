# The macOS build: the AppKit desktop (platform/mac/) and the two application bundles,
#   Purrl.app           Contents/MacOS/Purrl            the default entry (startup/entry_main.cpp)
#   Purrl English.app   Contents/MacOS/Purrl English    the English entry (startup/entry_en.cpp)
# each with its Info.plist, the icon and the assets under Contents/Resources, which the program
# recognises at start as a packaged run. Included from CMakeLists.txt on APPLE only.

enable_language(OBJCXX)
set(CMAKE_OBJCXX_STANDARD 20)
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
set(CMAKE_OBJCXX_EXTENSIONS OFF)

set(PURRL_BUNDLE_ID "com.example.purrl" CACHE STRING
    "CFBundleIdentifier of the Korean edition's bundle; the English edition's adds .en")

# Manual reference counting, as the Linux check compiles these files (GNUstep's runtime has no ARC):
# what is built here is what was checked there. Every warning is an error: some of what AppKit's
# headers say only as a warning of no group ("may not respond to") throws at run time.
file(GLOB PURRL_MAC_SOURCES CONFIGURE_DEPENDS platform/mac/*.mm)
add_library(purrl_mac STATIC ${PURRL_MAC_SOURCES})
target_compile_options(purrl_mac PRIVATE -fno-objc-arc -Werror)
target_link_libraries(purrl_mac PUBLIC purrl_core "-framework AppKit" "-framework AVFoundation"
  "-framework QuartzCore")

include(cmake/macos_info_plist.cmake)

# One bundle. The assets are copied after each link with the patterns the Linux install uses.
function(purrl_bundle target entry english executable)
  purrl_info_plist(${CMAKE_BINARY_DIR}/packaging ${PURRL_BUNDLE_ID} ${english} "${executable}")
  set_source_files_properties(assets/purrl.icns PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  add_executable(${target} MACOSX_BUNDLE ${entry} assets/purrl.icns)
  target_link_libraries(${target} PRIVATE purrl_mac)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${executable}"
    MACOSX_BUNDLE_INFO_PLIST "${CMAKE_BINARY_DIR}/packaging/Info-${executable}.plist")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/assets
            "-DDESTINATION=$<TARGET_BUNDLE_CONTENT_DIR:${target}>/Resources/assets"
            -P ${CMAKE_SOURCE_DIR}/cmake/macos_copy_assets.cmake
    VERBATIM)
endfunction()

purrl_bundle(purrl startup/entry_main.cpp OFF "Purrl")
purrl_bundle(purrl_en startup/entry_en.cpp ON "Purrl English")
