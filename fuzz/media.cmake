# Asset files are outside input once a pack is dropped in: sheet and particle property lists, bitmap fonts,
# pictures (downloaded event pictures too).
orvanta_add_fuzzer(fuzz_media_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_media_files.cpp LIBS engine SDL2::SDL2)
