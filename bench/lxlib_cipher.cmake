# The payload cipher against OpenSSL's own CBC and Base64 doing the same work, side by side.
orvanta_add_bench(bench_lxlib_cipher SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lxlib_cipher.cpp LIBS lxcrypto OpenSSL::Crypto)
