# A 300-row battle log stepped through the row reading, resolution and grouping, beside ResponseParser
# reading the do-mission answer that carries it, in one run.
orvanta_add_bench(bench_battle SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle/BattleLogBench.cpp LIBS game)
