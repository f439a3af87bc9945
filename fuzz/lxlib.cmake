# Outside input read by the toolkit: cipher text and downloaded archives.
# The libraries get coverage instrumentation too, so the fuzzer can see into them.
target_compile_options(lxcrypto PRIVATE -fsanitize=fuzzer-no-link)
target_compile_options(lxnet PRIVATE -fsanitize=fuzzer-no-link)
orvanta_add_fuzzer(fuzz_decrypt SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decrypt.cpp LIBS lxcrypto)
orvanta_add_fuzzer(fuzz_unzip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_unzip.cpp LIBS lxnet)
