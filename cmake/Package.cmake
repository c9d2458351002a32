# `make package` (cmake --build BUILD --target package): the Debian package
# orbeline_<version>_<arch>.deb of everything cmake/Install.cmake installs,
# under /usr, its library dependencies found by dpkg-shlibdeps; the demo
# itself in /usr/games (cmake/PackageLayout.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbeline)
set(CPACK_PACKAGE_VENDOR "the Orbeline developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ray-traced mirrored spheres over a striped floor")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Orbeline re-creates a 1990s VGA ray-tracing demo. Three mirrored,
textured spheres hang over a striped floor, lit by two lamps with hard
shadows, and every pixel of a 320 x 200, 256-colour frame is traced with
one ray. The scene changes at random every cycle, and the corner shows how
long the picture took.

The demo runs in a window, on the whole screen or in a terminal until a
key is pressed; it can also render its pictures to PNG files without a
display. orbeline-texture turns PNG images into texture maps for it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBELINE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORBELINE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageLayout.cmake)
set(CPACK_ORBELINE_STRIP ${CMAKE_STRIP})
include(CPack)
