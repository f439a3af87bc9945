# One experience step handled by the field map against the parse of the same answer, in one run.
orvanta_add_bench(bench_journey SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/journey/JourneyBench.cpp
  LIBS game lxui lxcrypto engine)
if(TARGET assets)
  add_dependencies(bench_journey assets)
endif()
