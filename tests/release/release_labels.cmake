# Read by ctest after the tests that discovery found in this directory.
foreach(test IN LISTS round_trip_blocks_test_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "release;netns")
endforeach()
foreach(test IN LISTS host_valgrind_test_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS "release;valgrind;netns")
endforeach()
