# Build settings of the game. Secrets among them are never logged.
set(ORVANTA_GAME_SERVER_BASE "http://127.0.0.1:8080" CACHE STRING "Game server base; /OrvantaTCG is appended")
set(ORVANTA_PROMO_SERVER_BASE "http://127.0.0.1:8081" CACHE STRING "Promotion server base")
set(ORVANTA_PROMOTION_ID "100000001" CACHE STRING "The game's promotion identifier (9 digits)")
set(ORVANTA_BUNDLE_ID "com.kestrum.orvanta" CACHE STRING "Bundle identifier")
set(ORVANTA_APP_VERSION "1.0.0" CACHE STRING "Application version")
set(ORVANTA_SUPPORT_CONTACT "support@orvanta.example" CACHE STRING "Support contact")
set(ORVANTA_CIPHER_KEY "QuartzMellowKite" CACHE STRING "Payload cipher key (16 characters)")
set(ORVANTA_CIPHER_IV "k3v9q1m7x5w2z8p4" CACHE STRING "Payload cipher initial chain block (16 characters)")
set(ORVANTA_HOST_ACTIVITY_CLASS "com/kestrum/orvanta/OrvantaActivity" CACHE STRING "JNI host activity class")

set(ORVANTA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${ORVANTA_GENERATED_DIR}/BuildSettings.h @ONLY)
