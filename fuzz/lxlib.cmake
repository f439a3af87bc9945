# Outside input read by the toolkit: cipher text and downloaded archives.
orvanta_add_fuzzer(fuzz_decrypt SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decrypt.cpp LIBS lxcrypto)
orvanta_add_fuzzer(fuzz_unzip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_unzip.cpp LIBS lxnet)
# Whole answers of a server as the game's HTTP client reads them.
orvanta_add_fuzzer(fuzz_http_answer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lxlib/fuzz_http_answer.cpp LIBS lxnet)
