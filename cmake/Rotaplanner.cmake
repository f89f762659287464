# rp_library(<folder> [GUI] [RECURSE] LINK <targets...>)
# Builds every .cpp of the folder (and of its subfolders with RECURSE) into the static library
# rp_<folder>. Engine libraries (without GUI) may neither link Qt Gui/Widgets
# (rp_check_engine_libraries) nor include their headers (rp_engine_guard).
function(rp_library folder)
  cmake_parse_arguments(ARG "GUI;RECURSE" "" "LINK" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(rp_${folder} STATIC ${_sources})
  target_include_directories(rp_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(rp_${folder} PUBLIC ${ARG_LINK})
  if(NOT ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY RP_ENGINE_LIBRARIES rp_${folder})
    rp_engine_guard(rp_${folder})
  endif()
endfunction()

# Qt Core's include folder is the parent of every Qt module's, so <QtWidgets/QWidget> would
# compile in a library that links Core only. The guard folder comes first in the search and holds
# stand-ins of the headers every Gui and Widgets header includes; they stop the compile. PRIVATE:
# the windows that link an engine library still see the real headers.
function(rp_engine_guard target)
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/engine-guard)
endfunction()

# CTest cases that compile a probe including a forbidden header under the guard and pass only
# when the guard's own error stops it (any other failure, or a successful compile, fails them).
function(rp_engine_guard_tests)
  set(_headers QtWidgets/QWidget QtWidgets/QtWidgets QtGui/QColor QtPrintSupport/QPrinter QtCharts/QChart)
  foreach(_header IN LISTS _headers)
    string(MAKE_C_IDENTIFIER ${_header} _name)
    set(_source ${CMAKE_CURRENT_BINARY_DIR}/engine_guard/${_name}.cpp)
    file(WRITE ${_source} "#include <${_header}>\n")
    add_library(rp_engine_guard_${_name} OBJECT EXCLUDE_FROM_ALL ${_source})
    set_target_properties(rp_engine_guard_${_name} PROPERTIES AUTOMOC OFF)
    # Stop at the guard's error instead of parsing the rest of the module.
    target_compile_options(rp_engine_guard_${_name} PRIVATE -Wfatal-errors)
    target_link_libraries(rp_engine_guard_${_name} PRIVATE Qt6::Core)
    rp_engine_guard(rp_engine_guard_${_name})
    add_test(NAME engine_guard.${_header}
             COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target rp_engine_guard_${_name})
    # One build tool at a time in the build folder.
    set_tests_properties(engine_guard.${_header} PROPERTIES
                         PASS_REGULAR_EXPRESSION "engine library may not include Qt Gui or Qt Widgets"
                         RESOURCE_LOCK rp_build_folder)
  endforeach()
endfunction()

function(rp_check_engine_libraries)
  get_property(_libs GLOBAL PROPERTY RP_ENGINE_LIBRARIES)
  foreach(_lib IN LISTS _libs)
    get_target_property(_links ${_lib} LINK_LIBRARIES)
    foreach(_link IN LISTS _links)
      if(_link MATCHES "Qt6?::(Widgets|Gui|PrintSupport|Charts)" OR _link STREQUAL "rp_ui" OR _link STREQUAL "rp_app")
        message(FATAL_ERROR "${_lib} is an engine library and may not link ${_link}")
      endif()
    endforeach()
  endforeach()
endfunction()

# rp_test(<name> SOURCES <files...> LINK <targets...> [GUI])
# One test executable; GUI tests get a QApplication on the offscreen platform.
function(rp_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE rp_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE rp_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock Qt6::Test)
  # Tests that talk to the library start the real database server.
  if(TARGET RotaplannerDB)
    add_dependencies(${name} RotaplannerDB)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
