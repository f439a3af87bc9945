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
# 200 players walking missions against orvanta-server processes: SQLite, PostgreSQL, and two processes on
# one PostgreSQL database. Its own main (it takes --seconds N); not run by dev.sh bench, which runs every
# bench_* executable, since a full run takes minutes and a PostgreSQL database (ORVANTA_BENCH_PG).
if(TARGET orvanta_server AND TARGET orvanta-server)
  add_executable(server_scale_bench ${CMAKE_CURRENT_LIST_DIR}/server/server_scale_bench.cpp)
  target_link_libraries(server_scale_bench PRIVATE bench_server_walk PkgConfig::LIBPQ)
  target_compile_definitions(server_scale_bench PRIVATE ORVANTA_SERVER_BINARY="$<TARGET_FILE:orvanta-server>")
  add_dependencies(server_scale_bench orvanta-server)
endif()
