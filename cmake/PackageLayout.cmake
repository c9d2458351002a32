# Run by CPack on the staged files, before it makes the Debian package.
# Debian keeps games in /usr/games: the demo goes there, and /usr/bin/orbeline
# points to it for a PATH without /usr/games (root's has none). The texture
# tool stays in /usr/bin. Both programs lose the sections a stripped Debian
# program does without.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/orbeline")
  message(FATAL_ERROR "no ${usr}/bin/orbeline to place")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/orbeline" "${usr}/games/orbeline")
file(CREATE_LINK ../games/orbeline "${usr}/bin/orbeline" SYMBOLIC)
# The screensaver's link follows the program.
file(REMOVE "${usr}/libexec/xscreensaver/orbeline")
file(CREATE_LINK ../../games/orbeline "${usr}/libexec/xscreensaver/orbeline" SYMBOLIC)
foreach(program games/orbeline bin/orbeline-texture)
  execute_process(COMMAND "${CPACK_ORBELINE_STRIP}" --remove-section=.comment --remove-section=.note
                          "${usr}/${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
