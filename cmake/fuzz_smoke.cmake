# One smoke run of a fuzz target, run by CTest as
#   cmake -DFUZZER=exe -DRUNS=n [-DSEEDS=generator] [-DSEED_DIR=dir] -P fuzz_smoke.cmake
# The inputs it finds collect in a temporary folder of this run's own,
# removed afterwards, so that every run starts from the same seeds and runs
# alike. Crashing inputs stay in the working folder for a regression input.
execute_process(COMMAND mktemp -d --tmpdir objfmt-fuzz-XXXXXXXX
  OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder for the run")
endif()
set(corpus ${work}/corpus)
if(SEEDS)
  execute_process(COMMAND ${SEEDS} ${corpus} RESULT_VARIABLE seeded)
else()
  file(MAKE_DIRECTORY ${corpus})
  set(seeded 0)
endif()
if(seeded EQUAL 0)
  execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=65536 ${corpus} ${SEED_DIR} RESULT_VARIABLE status)
endif()
file(REMOVE_RECURSE ${work})
if(NOT seeded EQUAL 0)
  message(FATAL_ERROR "the seeds could not be made (${seeded})")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} ended with ${status}")
endif()
