# One frame of a long list against a short one: culling and clipping keep the long list cheap.
orvanta_add_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp LIBS lxui engine)
