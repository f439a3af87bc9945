# orvanta_java_classes(TARGET name OUTPUT dir SOURCES a.java ... [CLASSPATH path] [DEPENDS targets...])
# Compiles the sources with Debian's javac into `dir`; the target stands for the compiled classes.
function(orvanta_java_classes)
  cmake_parse_arguments(J "" "TARGET;OUTPUT;CLASSPATH" "SOURCES;DEPENDS" ${ARGN})
  set(_stamp ${J_OUTPUT}/.compiled)
  set(_classpath)
  if(J_CLASSPATH)
    set(_classpath -cp ${J_CLASSPATH})
  endif()
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${J_OUTPUT}
    COMMAND ${Java_JAVAC_EXECUTABLE} ${_classpath} -d ${J_OUTPUT} ${J_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${J_SOURCES} ${J_DEPENDS}
    COMMENT "Compiling the Java classes of ${J_TARGET}")
  add_custom_target(${J_TARGET} DEPENDS ${_stamp})
endfunction()
