# The Combine page built over 200 cards against the same page over 20, side by side in one run.
orvanta_add_bench(bench_combination SOURCES ${CMAKE_CURRENT_LIST_DIR}/combination/CombinePageBench.cpp LIBS game)
if(TARGET assets)
  add_dependencies(bench_combination assets)
endif()
