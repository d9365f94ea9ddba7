# The installed layout of a packaged run:
#   bin/purrl, bin/purrl_en                   the two entries
#   share/purrl/assets/...                    the resource root (recognised at start as a packaged run)
#   share/applications/*.desktop              one launcher per edition
#   share/icons/hicolor/512x512/apps/purrl.png
if(NOT PURRL_BUILD_QT)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS purrl purrl_en RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Each picture's walk cycle, air pose and twice-size copies lie in a folder named after it.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/purrl/assets
        FILES_MATCHING PATTERN "cat*.png" PATTERN "purrl-icon.png" PATTERN "*.m4a"
        PATTERN "walk-*.png" PATTERN "air.png" PATTERN "air@2x.png" PATTERN "still@2x.png"
        PATTERN "sources" EXCLUDE)
install(FILES packaging/purrl.desktop packaging/purrl-en.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/purrl-icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME purrl.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME purrl)
set(CPACK_PACKAGE_VERSION ${PURRL_APP_VERSION})
set(CPACK_PACKAGE_CONTACT "${PURRL_REPORT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A cat that walks across your screen now and then")
set(CPACK_PACKAGE_DESCRIPTION "Every few minutes a cat walks across the bottom of the screen on a transparent, click-through overlay, hops, meows and tells a two-line joke. Korean edition (purrl) and English edition (purrl_en).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries alone do not pull in: a font with Hangul, and Qt's SVG icon support.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libqt6svg6")
set(CPACK_STRIP_FILES ON)
include(CPack)
