# The reference server. Its sources are built into each fuzzer itself so that libFuzzer sees their coverage.
get_property(_server_sources GLOBAL PROPERTY ORVANTA_SERVER_SOURCES)
if(_server_sources AND TARGET lxcrypto)
  # fuzz_server: the request runner; any body to any endpoint must get one JSON answer with a result.
  # fuzz_server_files: the config and data files the server reads at start.
  # fuzz_server_db: a database file from an older or damaged run.
  # fuzz_server_http: whole requests through the server's own HTTP connection loop.
  foreach(_target fuzz_server fuzz_server_files fuzz_server_db fuzz_server_http)
    orvanta_add_fuzzer(${_target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/server/${_target}.cpp ${_server_sources}
      LIBS lxcrypto gamedata PkgConfig::HTTPLIB SQLite::SQLite3 PkgConfig::LIBPQ RapidJSON::RapidJSON Threads::Threads
      DEFINES ORVANTA_SERVER_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  endforeach()
endif()
