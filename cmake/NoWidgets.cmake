# cmake -DPROGRAM=<executable> -P NoWidgets.cmake
# Fails when the program loads Qt Widgets: logic libraries and their tests run without a display
# toolkit, so nothing in their link closure may bring it in.
if(NOT PROGRAM)
  message(FATAL_ERROR "PROGRAM not given")
endif()
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${PROGRAM}")
endif()
if(libs MATCHES "libQt6(Widgets|PrintSupport)")
  message(FATAL_ERROR "${PROGRAM} links Qt Widgets:\n${libs}")
endif()
if(NOT libs MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd output of ${PROGRAM} lists no Qt at all:\n${libs}")
endif()
message(STATUS "${PROGRAM} loads no Qt Widgets")
