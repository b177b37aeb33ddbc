# What `cmake --install` and the packages hold. On Unix: the programs, their
# manual pages (stamped with the project's version), the documents and the
# bash completions. For Windows, a zip with everything side by side: both
# executables, the documents and a README for Windows users.
include(GNUInstallDirs)

set(documents README.md CHANGELOG.md docs/formats.md)

if(WIN32)
  install(TARGETS debundle bundle RUNTIME DESTINATION .)
  install(FILES ${documents} DESTINATION .)
  install(FILES docs/windows_readme.txt DESTINATION . RENAME README.txt)
else()
  install(TARGETS debundle bundle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(page debundle.1 bundle.1)
    configure_file(docs/${page} docs/${page} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/docs/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${documents} DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Where bash-completion looks for a command's completion, under the
  # install prefix: its pkg-config file tells, or the usual place.
  set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(system_completions bash-completion completionsdir)
    pkg_get_variable(system_prefix bash-completion prefix)
    if(system_completions AND system_prefix)
      cmake_path(IS_PREFIX system_prefix "${system_completions}" NORMALIZE under_prefix)
      if(under_prefix)
        cmake_path(RELATIVE_PATH system_completions BASE_DIRECTORY "${system_prefix}"
                   OUTPUT_VARIABLE completions)
      endif()
    endif()
  endif()
  set(DEBUNDLE_COMPLETIONS_DIR ${completions}
      CACHE PATH "Where the bash completions go, relative to the install prefix")
  foreach(program debundle bundle)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/completion/${program}.bash
            DESTINATION ${DEBUNDLE_COMPLETIONS_DIR}
            RENAME ${program})
  endforeach()
endif()

set(CPACK_PACKAGE_NAME debundle)
set(CPACK_PACKAGE_VENDOR "The debundle developers")
set(CPACK_PACKAGE_CONTACT "The debundle developers <debundle@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Unpacks the six data archives of an old DOS game; bundle packs them")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME debundle-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGE_DESCRIPTION "debundle turns the packed walls, boards, story, songs, sounds and
pictures archives into the plain files that the game and ordinary tools
read, byte for byte, and is safe on hostile archives. bundle packs plain
files back, lists and checks archives, and draws walls and boards as PNG
contact sheets.")
endif()
include(CPack)
