# A do-mission answer parsed and its battle log stepped to the result, without drawing. The parser, the
# packets and the battle's log reading are built into the fuzzer so libFuzzer sees their coverage.
file(GLOB _battle_packet_sources ${CMAKE_SOURCE_DIR}/Classes/Protocol/*Packet*.cpp)
orvanta_add_fuzzer(fuzz_battle_log SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/battle/BattleLogFuzzer.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/ResponseParser.cpp ${_battle_packet_sources}
  ${CMAKE_SOURCE_DIR}/Classes/Battle/BattleLog.cpp ${CMAKE_SOURCE_DIR}/Classes/Battle/ReplayStepper.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Battle/BattleSides.cpp
  LIBS engine RapidJSON::RapidJSON)
