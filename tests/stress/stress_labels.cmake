# Read by ctest after the tests that discovery found in stress_test.
foreach(test IN LISTS stress_test_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "stress;probe;netns")
endforeach()
