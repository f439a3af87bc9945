# A frame of the game drawn through liborvanta.so's renderer natives from a JVM against the same frame
# drawn by the desktop loop (director and offscreen SDL renderer) in this process, side by side in one run
# (target: at most 1.2x).
if(TARGET orvanta_native)
  find_package(JNI COMPONENTS JVM)
endif()
if(TARGET orvanta_native AND JAVA_JVM_LIBRARY)
  set(_bench_classes ${CMAKE_CURRENT_BINARY_DIR}/android-classes)
  orvanta_java_classes(TARGET bench_android_activity OUTPUT ${_bench_classes} CLASSPATH ${ORVANTA_RENDERER_CLASSES}
    SOURCES ${CMAKE_SOURCE_DIR}/tests/android/java/com/kestrum/orvanta/OrvantaActivity.java
    DEPENDS orvanta_renderer_class)
  orvanta_add_bench(bench_android_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/android_frame.cpp
    LIBS game SDL2::SDL2 ${JAVA_JVM_LIBRARY})
  add_dependencies(bench_android_frame bench_android_activity orvanta_native assets)
  get_property(_pack GLOBAL PROPERTY ORVANTA_ASSETS_DIR)
  target_include_directories(bench_android_frame PRIVATE ${JNI_INCLUDE_DIRS})
  target_compile_definitions(bench_android_frame PRIVATE
    ORVANTA_JVM_CLASS_PATH="${_bench_classes}:${ORVANTA_RENDERER_CLASSES}"
    ORVANTA_NATIVE_LIBRARY_DIR="$<TARGET_FILE_DIR:orvanta_native>" ORVANTA_BENCH_ASSETS="${_pack}")
  get_filename_component(_jvm_dir ${JAVA_JVM_LIBRARY} DIRECTORY)
  set_target_properties(bench_android_frame PROPERTIES BUILD_RPATH ${_jvm_dir})
endif()
