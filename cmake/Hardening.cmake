# Debian's hardening flags for every build, so the binaries the tests run are
# the ones the package ships: the fortified C library calls, the stack
# protector, format-string checks, and read-only relocations bound at start
# (relro, bind-now). The flags come from dpkg-buildflags, as in a Debian
# package build; without it (another system) nothing is added.

option(FIELDSET_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(FIELDSET_DPKG_BUILDFLAGS dpkg-buildflags)
# The sanitizer build goes without: AddressSanitizer does not see into the fortified calls.
if(FIELDSET_HARDENING AND FIELDSET_DPKG_BUILDFLAGS AND NOT FIELDSET_FUZZ AND NOT FIELDSET_SANITIZE)
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
  set(_compile)
  set(_link)
  foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${FIELDSET_DPKG_BUILDFLAGS} --get ${_kind}
                    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
    if(_failed)
      continue()
    endif()
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    # Only the hardening: the optimisation and debug levels stay the build
    # type's own.
    foreach(_flag IN LISTS _flags)
      if(_flag MATCHES "^-D_FORTIFY_SOURCE=")
        # The fortified calls need the optimiser; a Debug build goes without.
        list(APPEND _compile "$<$<NOT:$<CONFIG:Debug>>:${_flag}>")
      elseif(_flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|Wformat|Werror=format-security)")
        list(APPEND _compile ${_flag})
      elseif(_flag MATCHES "^-Wl,-z,")
        list(APPEND _link ${_flag})
      endif()
    endforeach()
  endforeach()
  add_compile_options(${_compile})
  add_link_options(${_link})
  message(STATUS "Hardening: ${_compile} ${_link}")
endif()
