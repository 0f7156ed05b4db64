# The runtime driven through its exports as the plug-in drives it, for the
# tests, the benchmark and the fuzz target: natively over the runtime_native
# library, under Wine over required/rt3d.dll beside the program.
if(WIN32)
  objfmt_library(runtime_driver SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_driver.cpp DEPENDS protocol)
else()
  objfmt_library(runtime_driver SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_driver.cpp DEPENDS protocol runtime_native)
endif()
