# Every dependency comes from the distribution's packages; nothing is
# downloaded at configure time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

if(WIN32)
  # ACE cross-built as a static library; see scripts/build-ace-mingw.sh.
  set(FENMARK_ACE_MINGW_PREFIX "" CACHE PATH "Prefix of ACE cross-built for Windows")
  if(NOT EXISTS "${FENMARK_ACE_MINGW_PREFIX}/lib/libACE.a")
    message(FATAL_ERROR "FENMARK_ACE_MINGW_PREFIX must name ACE cross-built for Windows "
      "(the last line that scripts/build-ace-mingw.sh prints); got '${FENMARK_ACE_MINGW_PREFIX}'")
  endif()
  add_library(fenmark_ace INTERFACE)
  target_include_directories(fenmark_ace SYSTEM INTERFACE ${FENMARK_ACE_MINGW_PREFIX}/include)
  target_compile_definitions(fenmark_ace INTERFACE ACE_AS_STATIC_LIBS)
  # The system libraries follow libACE.a, which needs them.
  target_link_libraries(fenmark_ace INTERFACE ${FENMARK_ACE_MINGW_PREFIX}/lib/libACE.a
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
