# One helper for every unit: a folder is one static library named after it,
# and one helper for every test executable.

# objfmt_library(NAME SOURCES ... [DEPENDS ...])
function(objfmt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC objfmt_options ${ARG_DEPENDS})
endfunction()

# objfmt_test(NAME SOURCES ... [DEPENDS ...] [LABELS ...])
# Registers each GoogleTest case with CTest; under Wine the emulator runs it.
function(objfmt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE objfmt_options ${ARG_DEPENDS} GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# objfmt_fuzz(NAME SOURCES ... [DEPENDS ...] [SEEDS generator] [RUNS n])
# A libFuzzer target and its smoke run as a test: RUNS inputs (default
# 20000), starting from the seeds that the SEEDS program writes into a
# folder of its own before the run.
function(objfmt_fuzz name)
  cmake_parse_arguments(ARG "" "SEEDS;RUNS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE objfmt_options ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  if(ARG_SEEDS)
    add_test(NAME ${name}.seeds COMMAND $<TARGET_FILE:${ARG_SEEDS}> ${corpus})
    set_tests_properties(${name}.seeds PROPERTIES FIXTURES_SETUP ${name}_corpus LABELS fuzz)
  endif()
  add_test(NAME ${name}.smoke COMMAND $<TARGET_FILE:${name}> -runs=${ARG_RUNS} -seed=1 ${corpus})
  set_tests_properties(${name}.smoke PROPERTIES FIXTURES_REQUIRED ${name}_corpus LABELS fuzz)
endfunction()
