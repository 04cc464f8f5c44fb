# One short, repeatable libFuzzer run: a fixed seed, a fixed number of inputs,
# starting from the seeds in the tree and nothing else.
#
#   cmake -DFUZZER=... -DSEEDS=... -DSCRATCH=... -DFINDINGS=... -DRUNS=... -DMAX_LEN=... -P run_fuzzer.cmake
#
# New inputs go to SCRATCH, emptied first, so that the seeds in the tree change
# only by hand and every run starts from the same place. A finding fails the
# run; its input is kept in FINDINGS.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}" "${FINDINGS}")
get_filename_component(name "${FUZZER}" NAME)
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=10
    -use_value_profile=1 -print_final_stats=1 -artifact_prefix=${FINDINGS}/${name}-
    "${SCRATCH}" "${SEEDS}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name}: FINDING (inputs in ${FINDINGS}):\n${output}")
endif()
string(REGEX MATCH "Done [0-9]+ runs[^\n]*" done "${output}")
message(STATUS "${name}: ${done}, no finding")
