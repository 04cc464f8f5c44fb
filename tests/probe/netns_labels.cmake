# Read by ctest after the tests that discovery found in probe_netns_test.
foreach(test IN LISTS probe_netns_test_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "probe;netns")
endforeach()
