# A frame of the arena with 50 opponents in each list against one with 5: the hidden list and the rows far
# from view are culled, so the long lists cost little more than the short ones.
orvanta_add_bench(bench_arena SOURCES ${CMAKE_CURRENT_LIST_DIR}/arena/ArenaBench.cpp LIBS game lxui engine)
if(TARGET assets)
  add_dependencies(bench_arena assets)
endif()
