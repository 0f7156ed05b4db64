# One helper for every unit: a folder is one static library named after it,
# and one helper for every test executable.

# objfmt_library(NAME [OBJECTS] SOURCES ... [DEPENDS ...])
# OBJECTS: the objects are linked whole into whatever uses the library, for
# pieces that nothing refers to by name (resources); they are not compiled
# with the C++ options.
function(objfmt_library name)
  cmake_parse_arguments(ARG "OBJECTS" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_OBJECTS)
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC objfmt_options ${ARG_DEPENDS})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# objfmt_test(NAME SOURCES ... [DEPENDS ...] [LABELS ...] [RESOURCE_LOCK ...] [TIMEOUT seconds] [SERIAL])
# Registers each GoogleTest case with CTest; under Wine the emulator runs it.
# Its main is the tests' own (tests/common/test_main.cpp).
# Cases that share a RESOURCE_LOCK (a display, say) never run at once; a
# TIMEOUT bounds each case, in place of the run's default; SERIAL cases run
# with no other test beside them, for cases that hold the system to a time
# bound.
function(objfmt_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;DEPENDS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE objfmt_options ${ARG_DEPENDS} test_main)
  set(properties LABELS "${ARG_LABELS}")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${properties})
endfunction()

# objfmt_unloadable_module(NAME SOURCES ... DEPENDS ...)
# A DLL that a host loads and frees again and again (a plug-in module, the
# support library, the runtime): the compiler's runtime support reaches its
# thread calls in threads/runtime_thread_calls.cpp, never in the toolchain's
# thread library, which keeps a thread-local slot, handles and memory behind
# when the module is freed: the link finds an empty library by that name
# first, so a call answered nowhere else fails the link. Its threads, locks
# and conditions come from the threads library.
set(OBJFMT_NO_THREAD_LIBRARY ${CMAKE_BINARY_DIR}/no-thread-library)
file(WRITE ${OBJFMT_NO_THREAD_LIBRARY}/libpthread.a "!<arch>\n")
function(objfmt_unloadable_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/threads/runtime_thread_calls.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE objfmt_options threads ${ARG_DEPENDS})
  target_link_directories(${name} PRIVATE ${OBJFMT_NO_THREAD_LIBRARY})
  set_target_properties(${name} PROPERTIES PREFIX "")
endfunction()

# objfmt_plugin_module(NAME SOURCES ... DEF file DEPENDS ...)
# A plug-in module as the host loads it: the sources that define its exports
# (DllMain and ENTRYPOINT1, which hands the entry its collaborators) over the
# given libraries, exporting by name what the DEF file lists.
function(objfmt_plugin_module name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;DEPENDS" ${ARGN})
  objfmt_unloadable_module(${name} SOURCES ${ARG_SOURCES} ${ARG_DEF} DEPENDS ${ARG_DEPENDS})
endfunction()

# objfmt_fuzz(NAME SOURCES ... [DEPENDS ...] [SEEDS generator | SEED_DIR dir] [RUNS n])
# A libFuzzer target and its smoke run as a test: RUNS inputs (default
# 20000), starting from the seeds that the SEEDS program writes into the
# run's own temporary folder, or from the files under SEED_DIR, read in
# place.
function(objfmt_fuzz name)
  cmake_parse_arguments(ARG "" "SEEDS;SEED_DIR;RUNS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE objfmt_options ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds "")
  if(ARG_SEEDS)
    set(seeds -DSEEDS=$<TARGET_FILE:${ARG_SEEDS}>)
  endif()
  add_test(NAME ${name}.smoke
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DRUNS=${ARG_RUNS} ${seeds} -DSEED_DIR=${ARG_SEED_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/fuzz_smoke.cmake)
  set_tests_properties(${name}.smoke PROPERTIES LABELS fuzz)
endfunction()
