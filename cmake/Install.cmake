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
file(RELATIVE_PATH ORBELINE_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/orbeline)
target_compile_definitions(orbeline_fronts PRIVATE ORBELINE_DATA_FROM_PROGRAM="${ORBELINE_DATA_FROM_PROGRAM}")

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
install(FILES README.md dist/copyright ${dist}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures and the pace model's notes, where its links lead.
install(FILES docs/frame.png docs/window.png docs/orbeline.gif docs/pace.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

if(BUILD_TESTING)
  # The install test installs this build into prefixes of its own.
  target_compile_definitions(orbeline_tests PRIVATE
    CMAKE_PROGRAM="${CMAKE_COMMAND}" BUILD_DIR="${CMAKE_BINARY_DIR}"
    DATA_FROM_PROGRAM="${ORBELINE_DATA_FROM_PROGRAM}")
  add_dependencies(orbeline_tests orbeline_dist)

  # The validators of the installed files, where they are installed.
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry_validates
      COMMAND ${DESKTOP_FILE_VALIDATE} ${dist}/${ORBELINE_APP_ID}.desktop)
    set_tests_properties(desktop_entry_validates PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME metainfo_validates
      COMMAND ${APPSTREAMCLI} validate --no-net ${dist}/${ORBELINE_APP_ID}.metainfo.xml)
  endif()
  # man --warnings and lexgrog (which reads a page's NAME for whatis).
  find_program(MAN_PROGRAM man)
  find_program(LEXGROG lexgrog)
  if(MAN_PROGRAM AND LEXGROG)
    foreach(page orbeline.6 orbeline-texture.1)
      add_test(NAME man_page_${page}_is_clean
        COMMAND sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 \"$0\" --warnings -l \"$1\" >/dev/null && \"$2\" \"$1\" >/dev/null"
                ${MAN_PROGRAM} ${dist}/${page} ${LEXGROG})
      set_tests_properties(man_page_${page}_is_clean PROPERTIES FAIL_REGULAR_EXPRESSION ".")
    endforeach()
  endif()

  # The Debian package made afresh into a folder of its own, then lintian:
  # any error fails, warnings are listed. Not for the instrumented builds,
  # whose programs are no package's.
  find_program(LINTIAN lintian)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(LINTIAN AND DPKG_SHLIBDEPS AND NOT ORBELINE_SANITIZE AND NOT ORBELINE_FUZZ)
    set(checked ${CMAKE_BINARY_DIR}/package-check)
    add_test(NAME debian_package_lintian
      COMMAND sh -c "rm -rf \"$1\" && \"$0\" -G DEB -B \"$1\" --config \"$2\" >/dev/null && \"$3\" --fail-on error \"$1\"/orbeline_*.deb"
              ${CMAKE_CPACK_COMMAND} ${checked} ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${LINTIAN})
    # Any hardening tag (hardening-no-bindnow, hardening-no-fortify-functions, ...) fails too.
    set_tests_properties(debian_package_lintian PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "hardening-")
  endif()
  # Both programs hardened as Debian builds them: PIE, stack protector,
  # fortified functions, read-only relocations and immediate binding. The
  # control-flow mark is not asked for: Debian 12's C start files (Scrt1.o,
  # crti.o, crtn.o) carry none, so no program linked there gets it, though
  # the code is compiled with -fcf-protection.
  find_program(HARDENING_CHECK hardening-check)
  if(HARDENING_CHECK AND ORBELINE_HARDEN AND NOT ORBELINE_SANITIZE AND NOT ORBELINE_FUZZ AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME programs_are_hardened
      COMMAND ${HARDENING_CHECK} --nocfprotection $<TARGET_FILE:orbeline> $<TARGET_FILE:orbeline-texture>)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
