# One headless engine frame against a plain loop computing the same world transforms, and 20,000 sprites
# against 2,000.
orvanta_add_bench(bench_engine_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_frame.cpp LIBS engine SDL2::SDL2)
