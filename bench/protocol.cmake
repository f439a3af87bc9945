# The login answer through ResponseParser against a plain rapidjson parse, and encryptParams against
# OpenSSL's AES-128-CBC plus one Base64 pass, side by side in one run.
orvanta_add_bench(bench_protocol SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/protocol/ProtocolBench.cpp
  LIBS game OpenSSL::Crypto RapidJSON::RapidJSON)
