# What `cmake --install` puts into a prefix, as a library is consumed:
#
#   include/fenmark/fenmark.h
#   Linux:    lib/libFenmark.so.VERSION, its SONAME link libFenmark.so.MAJOR and
#             the link libFenmark.so, with libFenmark.so.VERSION.debug
#   Windows:  bin/Fenmark.dll with bin/Fenmark.dll.debug, lib/libFenmark.dll.a
#             (mingw's import library) and lib/Fenmark.def (for other
#             toolchains' import libraries)
#   lib/cmake/Fenmark/   FenmarkConfig.cmake and its version file: find_package
#                        (Fenmark) gives the imported target Fenmark::Fenmark
#   lib/pkgconfig/fenmark.pc
#   share/doc/Fenmark/   README.md, LICENSE, THIRD-PARTY-NOTICES, and docs/ with the
#                        documents that the README links to
#
# With FENMARK_INSTALL_TOOLS=ON the host program and the reference agent go
# to bin/ as well.
include(CMakePackageConfigHelpers)

option(FENMARK_INSTALL_TOOLS "Install fenmark_host and fenmark_agent" OFF)
set(FENMARK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Fenmark)

install(TARGETS Fenmark EXPORT FenmarkTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/fenmark/fenmark.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fenmark)
if(WIN32)
  install(FILES $<TARGET_FILE:Fenmark>.debug DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/src/api/Fenmark.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  install(FILES $<TARGET_FILE:Fenmark>.debug DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(EXPORT FenmarkTargets NAMESPACE Fenmark:: DESTINATION ${FENMARK_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/FenmarkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/FenmarkConfig.cmake INSTALL_DESTINATION ${FENMARK_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/FenmarkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FenmarkConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/FenmarkConfigVersion.cmake DESTINATION ${FENMARK_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so an unpacked archive
# works wherever it lies.
file(RELATIVE_PATH FENMARK_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/fenmark.pc.in ${CMAKE_CURRENT_BINARY_DIR}/fenmark.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fenmark.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents that the README links to, where its links look for them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md")

# The licences of what Fenmark.dll has linked in (THIRD-PARTY-NOTICES).
if(WIN32)
  set(FENMARK_LICENSE_DIR ${CMAKE_INSTALL_DOCDIR}/licenses)
  install(FILES ${FENMARK_ACE_MINGW_PREFIX}/share/doc/ace/COPYING
    DESTINATION ${FENMARK_LICENSE_DIR} RENAME ACE-COPYING)
  install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright
    DESTINATION ${FENMARK_LICENSE_DIR} RENAME gcc-mingw-w64-copyright)
  install(FILES /usr/share/doc/mingw-w64-common/copyright
    DESTINATION ${FENMARK_LICENSE_DIR} RENAME mingw-w64-copyright)
endif()

if(FENMARK_INSTALL_TOOLS AND TARGET fenmark_host)
  install(TARGETS fenmark_host fenmark_agent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
