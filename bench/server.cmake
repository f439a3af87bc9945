# The reference server answering a reload against the raw libraries doing the same reads and writes.
if(TARGET orvanta_server)
  orvanta_add_bench(bench_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/server_bench.cpp
    LIBS orvanta_server lxcrypto SQLite::SQLite3 RapidJSON::RapidJSON)
endif()
# The same server through its HTTP layer on loopback: 50 clients kept-alive and reconnecting, and 50
# players walking missions.
if(TARGET orvanta_server)
  add_library(bench_server_walk STATIC ${CMAKE_CURRENT_LIST_DIR}/server/MissionWalk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server/StoredDraws.cpp)
  target_include_directories(bench_server_walk PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_server_walk PUBLIC orvanta_server CURL::libcurl RapidJSON::RapidJSON Threads::Threads)
  orvanta_add_bench(bench_server_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/server_http_bench.cpp
    LIBS bench_server_walk)
endif()
