# Installation (`cmake --install`) and the Debian package (`cpack -G DEB`):
# the three programs, the desktop entry, the icon, the AppStream data, the
# rack file's MIME type, the manual pages, the bash completions, the
# copyright and changelog, and lintian's overrides. Included near the end of
# the top-level CMakeLists.txt.

include(GNUInstallDirs)

# The application ID names the desktop entry, the icon and the AppStream
# component; software centres and desktops key on it, so it never changes.
set(FIELDSET_APP_ID org.fieldset.fieldset)
# The day PROJECT_VERSION was released, shown by software centres.
set(FIELDSET_RELEASE_DATE 2026-12-13)
set(FIELDSET_PACKAGE_MAINTAINER "The Fieldset developers <fieldset@maintainers.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${PROJECT_BINARY_DIR}/packaging)

# --- Programs ---------------------------------------------------------------------
foreach(_program trellis-sim fieldset fieldset-cli)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # A stripped install (the package, `cmake --install --strip`) also drops
    # the compiler's version notes, as Debian's own packages do.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_program}\"
                        RESULT_VARIABLE _failed)
        if(_failed)
          message(FATAL_ERROR \"objcopy of ${_program} failed\")
        endif()
      endif()")
    # Tab completion of the options (and of fieldset-cli's commands).
    install(FILES ${_packaging}/completions/${_program}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
endforeach()

# --- Desktop entry, icon, AppStream data (the windows only) ------------------------
if(TARGET fieldset)
  configure_file(${_packaging}/${FIELDSET_APP_ID}.metainfo.xml.in
                 ${_generated}/${FIELDSET_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${_packaging}/${FIELDSET_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_packaging}/${FIELDSET_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${_generated}/${FIELDSET_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # Rack files (*.fieldset.json) as a type of their own, which the desktop
  # entry opens: a double-click in a file manager opens the rack.
  install(FILES ${_packaging}/${FIELDSET_APP_ID}.mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${FIELDSET_APP_ID}.xml)
endif()

# --- Copyright, changelog, lintian's overrides -------------------------------------------
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fieldset)
install(FILES ${_packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME fieldset)

# --- Manual pages: the version filled in, compressed as Debian installs them ---------
find_program(FIELDSET_GZIP gzip)
foreach(_program trellis-sim fieldset fieldset-cli)
  if(NOT TARGET ${_program})
    continue()
  endif()
  set(_page ${_generated}/man/${_program}.1)
  configure_file(${_packaging}/man/${_program}.1 ${_page} @ONLY)
  if(FIELDSET_GZIP)
    # -n: no name or time stamp in the archive, so the package is reproducible.
    execute_process(COMMAND ${FIELDSET_GZIP} -9nf ${_page} RESULT_VARIABLE _gzip_failed)
    if(_gzip_failed)
      message(FATAL_ERROR "gzip ${_page} failed")
    endif()
    set(_page ${_page}.gz)
  endif()
  install(FILES ${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian changelog, compressed as Debian installs it. The version has no
# Debian revision (the package is made here, not from an upstream tarball),
# so it is a native package, whose changelog is changelog.gz.
set(_changelog ${_generated}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog ${_changelog} COPYONLY)
if(FIELDSET_GZIP)
  execute_process(COMMAND ${FIELDSET_GZIP} -9nf ${_changelog} RESULT_VARIABLE _gzip_failed)
  if(_gzip_failed)
    message(FATAL_ERROR "gzip ${_changelog} failed")
  endif()
  set(_changelog ${_changelog}.gz)
endif()
install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fieldset)

# --- Debian package ---------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fieldset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fieldset developers")
set(CPACK_PACKAGE_CONTACT "${FIELDSET_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for Trellis CAN I/O controllers")
# The summary above is the synopsis line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fieldset configures a Trellis rack, the modular CAN slave I/O controller,
through its serial console: it identifies the modules in every slot, sets
channel ranges, configures the CANopen or DeviceNet side, writes the
configuration into the controller's EEPROM and produces the EDS file the
bus master's tool reads. Offline it builds the EDS file from the module
catalogue alone.
.
The package holds the desktop program fieldset, its command-line twin
fieldset-cli for scripts and batch commissioning, and trellis-sim, an
emulator of the controller on a pseudo-terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FIELDSET_PACKAGE_MAINTAINER}")
# Tools that talk to and program hardware devices (like avrdude or openocd)
# live in Debian's "electronics" section.
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries are worked out from the binaries by dpkg-shlibdeps. The Qt
# platform plugins are loaded at run time, so no binary names them; without
# them the windows cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET fieldset)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_STRIP_FILES ON)
# Folders 0755 and files 0644 whatever the builder's umask, as Debian wants.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)

# --- The test command checks the installed files and the package ----------------------
if(FIELDSET_TESTS AND TARGET fieldset-cli)
  add_test(NAME package_install_and_deb
           COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check_package.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_VERSION})
  # Stripping, dpkg-shlibdeps and lintian take minutes on a busy machine.
  set_tests_properties(package_install_and_deb PROPERTIES TIMEOUT 1500)
endif()
if(FIELDSET_TESTS)
  # The README's commands, typed in the order it gives them.
  add_test(NAME readme_commands_in_order
           COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check_readme.sh ${PROJECT_SOURCE_DIR})
endif()
