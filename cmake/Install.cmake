# Installation with the standard folder names: the two programs, the shipped
# texture maps, man pages, the menu entry with its icon, AppStream metadata,
# README and copyright. The program finds its maps relative to its own
# folder, so an installed tree still works after it is moved.
include(GNUInstallDirs)

set(ORBELINE_APP_ID "example.orbeline.Orbeline" CACHE STRING
    "Reverse-domain ID of the menu entry and the AppStream metadata")
set(ORBELINE_URL "https://orbeline.example" CACHE STRING
    "The project's home page; the AppStream screenshots are its docs/frame.png and docs/window.png")
set(ORBELINE_MAINTAINER "Seed 55734b08 maintainers <maintainers@users.noreply.c-seed-55734b08.example>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

set(ORBELINE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orbeline)

# The files made from templates; man pages and changelog compressed as Debian
# ships them (gzip -n: no name or time stamp, the same bytes every build).
set(dist ${CMAKE_BINARY_DIR}/dist)
configure_file(dist/orbeline.desktop.in ${dist}/${ORBELINE_APP_ID}.desktop @ONLY)
configure_file(dist/orbeline.metainfo.xml.in ${dist}/${ORBELINE_APP_ID}.metainfo.xml @ONLY)
set(compressed)
foreach(page orbeline.6 orbeline-texture.1 changelog)
  configure_file(dist/${page}.in ${dist}/${page} @ONLY)
  add_custom_command(OUTPUT ${dist}/${page}.gz
    COMMAND gzip -9nkf ${dist}/${page}
    DEPENDS ${dist}/${page} VERBATIM)
  list(APPEND compressed ${dist}/${page}.gz)
endforeach()
add_custom_target(orbeline_dist ALL DEPENDS ${compressed})

install(TARGETS orbeline orbeline-texture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/jupiter2.pcx assets/earth2.pcx DESTINATION ${ORBELINE_DATA_DIR})
install(FILES ${dist}/orbeline.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist}/orbeline-texture.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist}/${ORBELINE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${ORBELINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES dist/icons/${size}.png RENAME orbeline.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# As a screensaver of Debian's xscreensaver: the demo under the name of a
# hack in its folder of hacks (a link to the program), and its settings
# file, which gives xscreensaver-settings its description and options.
set(ORBELINE_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH ORBELINE_HACK_TO_PROGRAM ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver
     ${CMAKE_INSTALL_FULL_BINDIR}/orbeline)
install(CODE "
  set(hacks \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORBELINE_HACK_DIR}\")
  file(MAKE_DIRECTORY \"\${hacks}\")
  file(CREATE_LINK ${ORBELINE_HACK_TO_PROGRAM} \"\${hacks}/orbeline\" SYMBOLIC)")
install(FILES dist/orbeline.xscreensaver.xml RENAME orbeline.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES README.md dist/copyright ${dist}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures and the pace model's notes, where its links lead.
install(FILES docs/frame.png docs/window.png docs/orbeline.gif docs/pace.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
