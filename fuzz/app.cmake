# Script files are outside input to the app: every line goes through the command parser.
orvanta_add_fuzzer(fuzz_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_script.cpp LIBS orvanta_app)
