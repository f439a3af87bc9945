# One request on loopback through the game's HTTP client against a raw libcurl handle that keeps its
# connection, and against a new handle per request (a new TCP handshake each time).
if(TARGET lxnet)
  orvanta_add_bench(bench_network SOURCES ${CMAKE_CURRENT_LIST_DIR}/network/http_bench.cpp
    LIBS lxnet PkgConfig::HTTPLIB CURL::libcurl Threads::Threads)
endif()
