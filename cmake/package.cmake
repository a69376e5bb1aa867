# `make package`: a Debian package (.deb) of the program for the architecture of this build tree,
# by CPack's DEB generator: `cpack -B DIR` in the build tree writes DIR/quorvane_VERSION_ARCH.deb.
# It installs, under /usr: bin/quorvane; share/quorvane/device (the device root, which the program
# finds beside its executable); a desktop entry (share/applications/quorvane.desktop) and the
# icon in six sizes (share/icons/hicolor/NxN/apps/quorvane.png, made by tools/make_icon from the
# program's own pixel art), so that the program is in the menu of a Debian-based desktop.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The architecture in Debian's name: the toolchain file's for an ARM build, dpkg's own otherwise.
if(QUORVANE_CROSS_ARCH)
  set(package_arch ${QUORVANE_CROSS_ARCH})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE package_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "benchmark of a Pocket PC-class handheld, on an emulated handheld")
set(CPACK_PACKAGE_DESCRIPTION "Quorvane measures a Pocket PC-class handheld (a 240 x 320 screen of 16-bit
pixels, hardware keys): full-screen patterns, floating point, a fractal tree, and a textured bull
turned by its own software 3D engine. It brings an emulated handheld and shows it in an SDL2
window, or runs headless as `quorvane bench`.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_arch})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries' packages from what the executable links, by dpkg-shlibdeps (for an ARM build it reads
# the multiarch packages of that architecture).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
