# Asset files are outside input once a pack is dropped in: sheet and particle property lists, bitmap fonts.
target_compile_options(engine PRIVATE -fsanitize=fuzzer-no-link)
orvanta_add_fuzzer(fuzz_media_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_media_files.cpp LIBS engine)
