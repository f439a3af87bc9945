# The orvanta app started as a new device and run to its lobby, timed from outside.
if(TARGET orvanta)
  orvanta_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/AppRun.cpp)
  add_dependencies(bench_startup orvanta)
  target_compile_definitions(bench_startup PRIVATE "ORVANTA_APP=\"$<TARGET_FILE:orvanta>\""
    "ORVANTA_BENCH_SCRIPTS=\"${CMAKE_CURRENT_LIST_DIR}/support\"")
endif()
