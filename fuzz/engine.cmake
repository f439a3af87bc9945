# Files the engine reads back from the device and from asset packs: the settings store, bitmap font pages.
orvanta_add_fuzzer(fuzz_settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine/fuzz_settings.cpp LIBS engine)
orvanta_add_fuzzer(fuzz_font_pages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine/fuzz_font_pages.cpp LIBS engine)
