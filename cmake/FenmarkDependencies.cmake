# Every dependency comes from the distribution's packages; nothing is
# downloaded at configure time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

if(WIN32)
  # ACE cross-built for Windows; see scripts/build-ace-mingw.sh. Linked in
  # statically (a self-contained Fenmark.dll that imports only system DLLs),
  # or as libACE.dll (shared with a host that uses ACE, so both log through one
  # ACE_Log_Msg).
  set(FENMARK_ACE_MINGW_PREFIX "" CACHE PATH "Prefix of ACE cross-built for Windows")
  set(FENMARK_ACE_LINKAGE static CACHE STRING "How Fenmark.dll links ACE: static or shared")
  set_property(CACHE FENMARK_ACE_LINKAGE PROPERTY STRINGS static shared)
  add_library(fenmark_ace INTERFACE)
  target_include_directories(fenmark_ace SYSTEM INTERFACE ${FENMARK_ACE_MINGW_PREFIX}/include)
  if(FENMARK_ACE_LINKAGE STREQUAL "static")
    set(_ace_library ${FENMARK_ACE_MINGW_PREFIX}/lib/libACE.a)
    target_compile_definitions(fenmark_ace INTERFACE ACE_AS_STATIC_LIBS)
  elseif(FENMARK_ACE_LINKAGE STREQUAL "shared")
    set(_ace_library ${FENMARK_ACE_MINGW_PREFIX}/lib/libACE.dll.a)
  else()
    message(FATAL_ERROR "FENMARK_ACE_LINKAGE is static or shared, not '${FENMARK_ACE_LINKAGE}'")
  endif()
  if(NOT EXISTS "${_ace_library}")
    message(FATAL_ERROR "FENMARK_ACE_MINGW_PREFIX must name ACE cross-built for Windows with "
      "${FENMARK_ACE_LINKAGE} linkage (the last line that scripts/build-ace-mingw.sh "
      "--linkage ${FENMARK_ACE_LINKAGE} prints); got '${FENMARK_ACE_MINGW_PREFIX}'")
  endif()
  # The system libraries follow ACE, which needs them.
  target_link_libraries(fenmark_ace INTERFACE ${_ace_library}
    ws2_32 mswsock iphlpapi wsock32 netapi32)
  if(FENMARK_BUILD_TESTS)
    include(${CMAKE_CURRENT_LIST_DIR}/FenmarkWindowsTestDependencies.cmake)
  endif()
else()
  pkg_check_modules(ACE REQUIRED IMPORTED_TARGET ACE)
  add_library(fenmark_ace INTERFACE)
  target_link_libraries(fenmark_ace INTERFACE PkgConfig::ACE Threads::Threads)
  pkg_check_modules(SIMPLEINI REQUIRED IMPORTED_TARGET simpleini)
  find_package(utf8cpp REQUIRED)
  find_package(pugixml REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 REQUIRED)
  if(FENMARK_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(FENMARK_BUILD_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
