# mimalloc, the allocator behind the scene's blocks, built from Debian's
# source package, which scripts/mimalloc-source fetches into this build
# folder at the first configure. One static library for every preset: for
# the 32-bit module it is the module's own heap, and it never takes the
# place of the process's malloc (no override), so the host's blocks and the
# plug-in's never mix.
set(OBJFMT_MIMALLOC_DIR ${CMAKE_BINARY_DIR}/mimalloc)
if(NOT EXISTS ${OBJFMT_MIMALLOC_DIR}/source/src/static.c)
  message(STATUS "Fetching Debian's mimalloc source into ${OBJFMT_MIMALLOC_DIR}")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/mimalloc-source ${OBJFMT_MIMALLOC_DIR}
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "scripts/mimalloc-source could not fetch mimalloc's source")
  endif()
endif()

add_library(mimalloc STATIC ${OBJFMT_MIMALLOC_DIR}/source/src/static.c)
target_include_directories(mimalloc SYSTEM PUBLIC ${OBJFMT_MIMALLOC_DIR}/source/include)
# Without NDEBUG mimalloc builds its debug checks and is slower than the C
# library's malloc; it is optimised even in the debug presets for the same
# reason.
target_compile_definitions(mimalloc PRIVATE MI_STATIC_LIB NDEBUG MI_DEBUG=0)
target_compile_options(mimalloc PRIVATE -O2 -w)
if(CMAKE_C_FLAGS MATCHES "sanitize=address")
  # The sanitizer keeps watching the blocks: mimalloc marks them allocated
  # and released for it. Its own code is not instrumented, for it reads its
  # lists inside released blocks by design.
  target_compile_definitions(mimalloc PRIVATE MI_ASAN=1)
  target_compile_options(mimalloc PRIVATE -fno-sanitize=all)
endif()
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(mimalloc PUBLIC Threads::Threads)
endif()
