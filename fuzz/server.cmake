# The reference server's request runner: any body to any endpoint must get one JSON answer with a result.
# The server sources are built into the fuzzer itself so that libFuzzer sees their coverage.
get_property(_server_sources GLOBAL PROPERTY ORVANTA_SERVER_SOURCES)
if(_server_sources AND TARGET lxcrypto)
  orvanta_add_fuzzer(fuzz_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/fuzz_server.cpp ${_server_sources}
    LIBS lxcrypto gamedata PkgConfig::HTTPLIB SQLite::SQLite3 RapidJSON::RapidJSON Threads::Threads)
  target_compile_definitions(fuzz_server PRIVATE ORVANTA_SERVER_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
