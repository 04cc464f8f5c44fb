# The Windows suite as one CTest test of the Linux build, labelled "windows":
# scripts/test-windows.sh runs the windows workflow presets (build-windows/
# and build-windows-ace-dll/ beside the sources, kept between runs), whose own
# CTest runs check the DLL's tables and every Windows test under Wine, against
# this build's reference agent. FENMARK_SKIP_WINDOWS=1 in the environment of
# ctest skips it.
#
# It runs alone: it compiles, and the probe tests that would share the two
# cores with it wait for replies.
if(TARGET fenmark_agent)
  add_test(NAME windows
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-windows.sh --agent $<TARGET_FILE:fenmark_agent>)
  set_tests_properties(windows PROPERTIES
    LABELS windows
    TIMEOUT 3600
    SKIP_RETURN_CODE 77
    RUN_SERIAL TRUE)
endif()

# The library in the other build types, for Linux and Windows, with warnings
# left as warnings (scripts/test-build-types.sh). FENMARK_SKIP_BUILD_TYPES=1
# skips it.
add_test(NAME build_types COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-build-types.sh)
set_tests_properties(build_types PROPERTIES
  LABELS build
  TIMEOUT 3600
  SKIP_RETURN_CODE 77
  RUN_SERIAL TRUE)
