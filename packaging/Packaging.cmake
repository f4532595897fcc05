# Installing like a desktop program (the binary, its desktop entry, its icons in
# the hicolor theme, the man page) and the Debian package made from that.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS Svg)

# The icons are rendered from the glyph at build time.
add_executable(zembrin_icons ${CMAKE_CURRENT_LIST_DIR}/RenderIcons.cpp)
target_link_libraries(zembrin_icons PRIVATE zembrin_ui Qt6::Svg)
set(ZEMBRIN_ICONS ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${ZEMBRIN_ICONS}/hicolor/scalable/apps/zembrin.svg
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZEMBRIN_ICONS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zembrin_icons> ${ZEMBRIN_ICONS}
  DEPENDS zembrin_icons
  COMMENT "Rendering the icons from the glyph")

configure_file(${CMAKE_CURRENT_LIST_DIR}/zembrin.1 ${PROJECT_BINARY_DIR}/man/zembrin.1 @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/zembrin.1.gz
  COMMAND gzip -9nkf zembrin.1
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
  DEPENDS ${PROJECT_BINARY_DIR}/man/zembrin.1)
add_custom_target(zembrin_data ALL
  DEPENDS ${ZEMBRIN_ICONS}/hicolor/scalable/apps/zembrin.svg ${PROJECT_BINARY_DIR}/man/zembrin.1.gz)

install(TARGETS zembrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zembrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${ZEMBRIN_ICONS}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_BINARY_DIR}/man/zembrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zembrin)

# cpack -G DEB in a release build (scripts/package). The Qt 6 and X11 libraries
# come in through dpkg-shlibdeps, from the binary's own links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zembrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zembrin developers <zembrin@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "keyboard and mouse side buttons as a remote control for a phone-mirroring window")
# The summary is the Description's first line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "While a phone-mirroring window (such as scrcpy's) is in front, Zembrin turns
the arrow keys, space, F and the mouse's side buttons into scroll bursts,
clicks, drags and a press-and-hold for the short-video app shown there. It
lives in the system tray, docks a small console beside the window, and runs
on X11 or, for X11 windows, through Xwayland.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "scrcpy, fonts-wqy-microhei | fonts-noto-cjk, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xwayland")
include(CPack)
