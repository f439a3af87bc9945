# Peak memory of the orvanta app in the lobby (offscreen and in a window), measured on the app as a
# player runs it, beside the same app quitting at its first frame.
if(TARGET orvanta)
  orvanta_add_bench(bench_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory/memory_bench.cpp)
  add_dependencies(bench_memory orvanta)
  target_compile_definitions(bench_memory PRIVATE "ORVANTA_APP=\"$<TARGET_FILE:orvanta>\""
    "ORVANTA_MEMORY_SCRIPTS=\"${CMAKE_CURRENT_LIST_DIR}/memory\"")
endif()
