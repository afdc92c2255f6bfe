# cmake -DSOURCE_DIR=<src> -P LogicAsksNothing.cmake
# Fails when a logic file talks to the user: logic returns outcomes (a result, a message, a
# question still to ask) and only screens show boxes or hold windows. Logic files are those outside
# the screens' folders (any `ui` folder, app, controls, platform/ui).
#
# Files listed in `pending` are let through for now (the reason beside each); the list only shrinks.
cmake_minimum_required(VERSION 3.20)
set(pending)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(found)
foreach(f ${files})
  if(f MATCHES "(^|/)ui/" OR f MATCHES "^(app|controls)/" OR f IN_LIST pending)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} hits REGEX "Prompt::|QWidget")
  if(hits)
    list(APPEND found "${f}: ${hits}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "logic files that talk to the user:\n${text}")
endif()
message(STATUS "no logic file talks to the user")
