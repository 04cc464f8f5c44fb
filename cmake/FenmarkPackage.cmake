# The release archives: one per platform and architecture, made by CPack from
# the install rules (cmake/FenmarkInstall.cmake), into packages/ of the build:
#
#   Fenmark-VERSION-linux-x86_64.tar.gz
#   Fenmark-VERSION-windows-x64.zip, Fenmark-VERSION-windows-x86.zip
#   Fenmark-VERSION-windows-x64-ace-dll.zip  (the build with libACE.dll)
#
#   cpack --config build/CPackConfig.cmake     or    cpack --preset <preset>
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(FENMARK_PACKAGE_SYSTEM windows-x64)
  else()
    set(FENMARK_PACKAGE_SYSTEM windows-x86)
  endif()
  if(FENMARK_ACE_LINKAGE STREQUAL "shared")
    # libACE.dll and the toolchain's runtime that it and Fenmark.dll import
    # go beside Fenmark.dll.
    string(APPEND FENMARK_PACKAGE_SYSTEM -ace-dll)
    file(GLOB _shipped_dlls ${FENMARK_ACE_MINGW_PREFIX}/bin/*.dll)
    install(FILES ${_shipped_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  set(FENMARK_PACKAGE_SYSTEM linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_NAME Fenmark)
set(CPACK_PACKAGE_VENDOR "The Fenmark developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_SYSTEM_NAME ${FENMARK_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_FILE_NAME Fenmark-${PROJECT_VERSION}-${FENMARK_PACKAGE_SYSTEM})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# The library is stripped when it is built; its debug file must stay whole.
set(CPACK_STRIP_FILES OFF)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
