# Installing the game as Debian installs games: the binary where games go, the sample model where
# game data goes, and the desktop entry, the icons and the manual page where the desktop looks for
# them. `cpack -G DEB` packs the same files.

include(GNUInstallDirs)
set(MORVEL_GAMES_DIR games)
set(MORVEL_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR}/games/morvel)

install(TARGETS morvel RUNTIME DESTINATION ${MORVEL_GAMES_DIR})
install(FILES assets/figure.obj assets/figure.mtl DESTINATION ${MORVEL_DATA_DIR})
foreach(size 48 128 256)
  install(FILES data/icons/${size}/morvel.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page takes the version and the controls now; the desktop entry and the page take the
# sample's place at install time, when the prefix is known (cpack installs under its own).
set(MORVEL_INSTALLED_DATA @MORVEL_INSTALLED_DATA@)
configure_file(doc/morvel.6.in ${CMAKE_BINARY_DIR}/generated/morvel.6.in @ONLY)
install(CODE "
  set(MORVEL_INSTALLED_DATA \"\${CMAKE_INSTALL_PREFIX}/${MORVEL_DATA_DIR}\")
  # A directory of this install's own: another user's, or another prefix's, never gets in the way.
  string(RANDOM LENGTH 12 tag)
  set(staged \"${CMAKE_BINARY_DIR}/install-\${tag}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/data/morvel.desktop.in\" \"\${staged}/morvel.desktop\" @ONLY)
  configure_file(\"${CMAKE_BINARY_DIR}/generated/morvel.6.in\" \"\${staged}/morvel.6\" @ONLY)
  file(COPY \"${PROJECT_SOURCE_DIR}/data/changelog\" DESTINATION \"\${staged}\")
  execute_process(COMMAND gzip -9n \"\${staged}/morvel.6\" \"\${staged}/changelog\" RESULT_VARIABLE zipped)
  if(NOT zipped EQUAL 0)
    message(FATAL_ERROR \"gzip could not compress the manual page and the changelog\")
  endif()
  file(INSTALL \"\${staged}/morvel.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications\")
  file(INSTALL \"\${staged}/morvel.6.gz\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\")
  file(INSTALL \"\${staged}/changelog.gz\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  file(REMOVE_RECURSE \"\${staged}\")
")

set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VENDOR "The Morvel developers")
set(CPACK_PACKAGE_CONTACT "Morvel developers <morvel@morvel.games>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D jigsaw puzzle of any 3D model")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Morvel cuts a 3D model, in any format the Open Asset Import Library
reads, into solid pieces along its shape, blows them apart, and lets the
player walk among them, grab them, turn them and join them until the model
stands whole again. Without a level, a model is played as its own parts.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvel.games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
