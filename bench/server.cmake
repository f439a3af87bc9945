# The reference server answering a reload against the raw libraries doing the same reads and writes.
if(TARGET orvanta_server)
  orvanta_add_bench(bench_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/server_bench.cpp
    LIBS orvanta_server lxcrypto SQLite::SQLite3 RapidJSON::RapidJSON)
endif()
