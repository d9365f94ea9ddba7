# The two bundles' Info.plist, filled in from packaging/macos/Info.plist.in. Used by the macOS
# build (cmake/macos.cmake) and, in script mode, by the Linux check of it (tools/check_macos.sh):
#   cmake -DPURRL_BUNDLE_ID=<id> -DOUTPUT_DIR=<folder> -DCMAKE_OSX_DEPLOYMENT_TARGET=<version> \
#         -P cmake/macos_info_plist.cmake

# The bundles claim the system the build is made for.
set(PURRL_MACOS_MINIMUM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
if(NOT PURRL_MACOS_MINIMUM)
  message(FATAL_ERROR "CMAKE_OSX_DEPLOYMENT_TARGET must name the oldest macOS the bundles run on")
endif()

set(PURRL_INFO_PLIST_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../packaging/macos/Info.plist.in)

# Writes <output_dir>/Info-<executable>.plist for one edition. The English edition's identifier is
# the Korean edition's with ".en", as with the launch agent's label.
function(purrl_info_plist output_dir bundle_id english executable)
  set(PURRL_APP_VERSION "1.2")
  set(PURRL_BUNDLE_EXECUTABLE "${executable}")
  if(english)
    set(PURRL_BUNDLE_NAME "Purrl English")
    set(PURRL_BUNDLE_IDENTIFIER "${bundle_id}.en")
    set(PURRL_BUNDLE_REGION "en")
  else()
    set(PURRL_BUNDLE_NAME "Purrl")
    set(PURRL_BUNDLE_IDENTIFIER "${bundle_id}")
    set(PURRL_BUNDLE_REGION "ko")
  endif()
  configure_file(${PURRL_INFO_PLIST_TEMPLATE} ${output_dir}/Info-${executable}.plist @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  purrl_info_plist(${OUTPUT_DIR} ${PURRL_BUNDLE_ID} OFF "Purrl")
  purrl_info_plist(${OUTPUT_DIR} ${PURRL_BUNDLE_ID} ON "Purrl English")
endif()
