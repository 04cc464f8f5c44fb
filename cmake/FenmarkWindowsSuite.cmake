# The Windows suite as one CTest test of the Linux build, labelled "windows":
# scripts/test-windows.sh runs the windows workflow presets (build-windows/
# and build-windows-ace-dll/ beside the sources, kept between runs), whose own
# CTest runs check the DLL's tables and every Windows test under Wine, against
# this build's reference agent. The quick test preset leaves it out.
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
# left as warnings (scripts/test-build-types.sh), labelled "build_types",
# which the quick test preset leaves out.
add_test(NAME build_types COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-build-types.sh)
set_tests_properties(build_types PROPERTIES
  LABELS build_types
  TIMEOUT 3600
  SKIP_RETURN_CODE 77
  RUN_SERIAL TRUE)
