# ResponseParser::parse over arbitrary bytes with arbitrary flags. The parser and packet sources are built
# into the fuzzer itself so that libFuzzer sees their coverage.
file(GLOB _packet_sources ${CMAKE_SOURCE_DIR}/Classes/Protocol/*Packet*.cpp)
set(_parser_source ${CMAKE_SOURCE_DIR}/Classes/Protocol/ResponseParser.cpp)
orvanta_add_fuzzer(fuzz_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/protocol/ParseFuzzer.cpp ${_parser_source}
  ${_packet_sources} LIBS engine RapidJSON::RapidJSON)
