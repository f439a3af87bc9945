# The reference server answering a reload against the raw libraries doing the same reads and writes.
if(TARGET orvanta_server)
  orvanta_add_bench(bench_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/server_bench.cpp
    LIBS orvanta_server lxcrypto SQLite::SQLite3 RapidJSON::RapidJSON)
endif()
# The same server through its HTTP layer on loopback: 50 clients kept-alive and reconnecting.
if(TARGET orvanta_server)
  orvanta_add_bench(bench_server_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/server_http_bench.cpp
    LIBS orvanta_server CURL::libcurl Threads::Threads)
endif()
