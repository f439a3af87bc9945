orvanta_add_bench(bench_media_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_draw.cpp LIBS engine SDL2::SDL2)
