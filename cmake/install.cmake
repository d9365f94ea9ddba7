# The installed layout of a packaged run (`cmake --install`, and the Debian package built by debian/):
#   bin/purrl, bin/purrl_en                          the two entries
#   share/purrl/assets/...                           the resource root (recognised at start as a packaged run)
#   share/applications/io.github.purrl.Purrl*.desktop one launcher per edition
#   share/metainfo/io.github.purrl.Purrl.metainfo.xml what software centres list
#   share/icons/hicolor/<size>/apps/purrl.{png,svg}  the launchers' icon, every size plus scalable
#   share/man/man1/purrl.1, purrl_en.1               the manual page of both entries
if(NOT TARGET purrl_qt)  # macOS builds application bundles instead (cmake/macos.cmake)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS purrl purrl_en RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Each picture's walk cycle, run, hop, air pose and twice-size copies lie in a folder named after it.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/purrl/assets
        FILES_MATCHING PATTERN "cat*.png" PATTERN "purrl-icon.png" PATTERN "*.m4a"
        PATTERN "walk-*.png" PATTERN "run-*.png" PATTERN "hop-*.png" PATTERN "air.png" PATTERN "air@2x.png" PATTERN "still@2x.png"
        PATTERN "sources" EXCLUDE PATTERN "icons" EXCLUDE)
install(FILES packaging/io.github.purrl.Purrl.desktop packaging/io.github.purrl.Purrl.English.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Software centres read the web addresses from here; they are build settings (see CMakeLists.txt).
configure_file(packaging/io.github.purrl.Purrl.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/io.github.purrl.Purrl.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/io.github.purrl.Purrl.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES assets/icons/purrl-${size}.png DESTINATION ${icons}/${size}x${size}/apps RENAME purrl.png)
endforeach()
install(FILES assets/purrl-icon.png DESTINATION ${icons}/512x512/apps RENAME purrl.png)
install(FILES assets/sources/purrl-icon.svg DESTINATION ${icons}/scalable/apps RENAME purrl.svg)

install(FILES packaging/purrl.1 packaging/purrl_en.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
