# The orvanta app run as a player runs it, measured from outside: peak memory in the lobby (offscreen and
# in a window) beside start-up alone, and the CPU of a window resting in the lobby beside raw SDL windows.
if(TARGET orvanta)
  foreach(b memory idle)
    orvanta_add_bench(bench_${b} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${b}/${b}_bench.cpp
      ${CMAKE_CURRENT_LIST_DIR}/support/AppRun.cpp)
    add_dependencies(bench_${b} orvanta)
    target_compile_definitions(bench_${b} PRIVATE "ORVANTA_APP=\"$<TARGET_FILE:orvanta>\""
      "ORVANTA_BENCH_SCRIPTS=\"${CMAKE_CURRENT_LIST_DIR}/support\"")
  endforeach()
  target_link_libraries(bench_idle PRIVATE SDL2::SDL2)
endif()
