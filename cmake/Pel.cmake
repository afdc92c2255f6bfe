# Build helpers shared by every layer. Each folder under src/ is one library whose sources are
# picked up by glob, so adding a screen or a concept needs no edit of a CMake file.

set(PEL_WARNINGS -Wall -Wextra)

# pel_library(<target> [DEPS <targets...>])
# Builds every .cpp/.h below the current source folder into a static library.
# Dependencies that are not built yet (a layer that has not landed) are skipped; a folder without
# any .cpp yet becomes an interface library so that later layers can already name it.
function(pel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(deps)
  foreach(d ${ARG_DEPS})
    if(TARGET ${d})
      list(APPEND deps ${d})
    endif()
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${PEL_WARNINGS})
    target_link_libraries(${target} PUBLIC ${deps})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()

# pel_test(<name> [DEPS <targets...>])
# One GoogleTest executable per test folder; every TEST becomes its own CTest case.
# Widget tests run headless through the offscreen platform.
function(pel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(deps)
  foreach(d ${ARG_DEPS})
    if(TARGET ${d})
      list(APPEND deps ${d})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE pel_testmain ${deps})
  target_compile_definitions(${name} PRIVATE
    PEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8"
               TIMEOUT 600)
endfunction()

# Adds a subfolder only when it has a CMakeLists.txt, so layers can land one at a time.
function(pel_add_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# Adds every child folder that has a CMakeLists.txt (test and benchmark trees, whose order does
# not matter).
function(pel_add_all_subdirs)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${children})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
