# Build helpers shared by every layer. Each folder under src/ is one layer whose sources are picked
# up by glob, so adding a screen or a concept needs no edit of a CMake file: a file under a `ui`
# folder is a screen, anything else is logic.

set(PEL_WARNINGS -Wall -Wextra)

# Targets that bring in Qt Widgets. A logic library never links them; a screen library does.
set(PEL_UI_TARGETS Qt6::Widgets Qt6::PrintSupport pel_ui pel_controls pel_report_ui)

# What every screen library links besides its own layer's logic and the screens of lower layers.
set(PEL_UI_DEFAULT_DEPS pel_report_ui pel_controls pel_ui Qt6::Widgets Qt6::PrintSupport)

function(_pel_make_library target srcs deps)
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

# pel_library(<target> [DEPS <targets...>])
# Builds the sources below the current source folder as two static libraries:
#  - <target>, the logic: every .cpp/.h not under a folder named `ui`. It links only the DEPS
#    that are logic (no Qt Widgets), so computations are usable and testable without a display.
#  - <target>_ui, the screens: every file under a folder named `ui` at any depth (core/startup/ui,
#    masters/ui …). It links <target>, the screens of each dependency (<dep>_ui), the widget DEPS
#    and the shared screen libraries.
# Dependencies that are not built yet (a layer that has not landed) are skipped; a side without any
# .cpp yet becomes an interface library so that later layers and tests can already name it; a
# layer without screens has no <target>_ui (tests and later layers skip the name).
#
# pel_library(<target> WIDGETS [DEPS …]) builds one library of widgets from every file (the
# controls, which are nothing but widgets).
function(pel_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_WIDGETS)
    set(deps)
    foreach(d ${ARG_DEPS})
      if(TARGET ${d})
        list(APPEND deps ${d})
      endif()
    endforeach()
    _pel_make_library(${target} "${srcs}" "${deps}")
    return()
  endif()
  set(logic_srcs)
  set(ui_srcs)
  foreach(f ${srcs})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    if(rel MATCHES "(^|/)ui/")
      list(APPEND ui_srcs ${f})
    else()
      list(APPEND logic_srcs ${f})
    endif()
  endforeach()
  set(logic_deps)
  set(ui_deps ${target})
  foreach(d ${ARG_DEPS})
    if(NOT TARGET ${d})
      continue()
    endif()
    if(d IN_LIST PEL_UI_TARGETS OR d MATCHES "_ui$")
      list(APPEND ui_deps ${d})
    else()
      list(APPEND logic_deps ${d})
      if(TARGET ${d}_ui)
        list(APPEND ui_deps ${d}_ui)
      endif()
    endif()
  endforeach()
  foreach(d ${PEL_UI_DEFAULT_DEPS})
    if(TARGET ${d})
      list(APPEND ui_deps ${d})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES ui_deps)
  _pel_make_library(${target} "${logic_srcs}" "${logic_deps}")
  if(ui_srcs)
    _pel_make_library(${target}_ui "${ui_srcs}" "${ui_deps}")
  endif()
endfunction()

# pel_test(<name> [OWN_MAIN] [DEPS <targets...>])
# One GoogleTest executable per test folder; every TEST becomes its own CTest case. OWN_MAIN: the
# folder brings its own main() (a test that needs the program's own application object).
# A test that names a screen library (or a widget target) runs under a QApplication on the
# offscreen platform; one that names only logic libraries runs under a QGuiApplication and is
# checked to load no Qt Widgets at all (<name>_links_no_widgets).
function(pel_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(deps)
  set(widgets OFF)
  foreach(d ${ARG_DEPS})
    if(TARGET ${d})
      list(APPEND deps ${d})
      if(d IN_LIST PEL_UI_TARGETS OR d MATCHES "_ui$")
        set(widgets ON)
      endif()
    endif()
  endforeach()
  if(widgets)
    set(support pel_testsupport pel_testmain)
  else()
    set(support pel_testsupport_logic pel_testmain_logic)
  endif()
  if(ARG_OWN_MAIN)
    list(POP_BACK support)
  endif()
  target_link_libraries(${name} PRIVATE ${support} ${deps})
  target_compile_definitions(${name} PRIVATE
    PEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8"
               TIMEOUT 600)
  if(NOT widgets)
    # Every library on the link line is recorded (not only those used), so the check below sees
    # a widget library that any dependency brings in.
    target_link_options(${name} PRIVATE -Wl,--no-as-needed)
    add_test(NAME ${name}_links_no_widgets
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
                     -P ${PROJECT_SOURCE_DIR}/cmake/NoWidgets.cmake)
  endif()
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
