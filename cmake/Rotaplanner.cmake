# rp_library(<folder> [GUI] [RECURSE] [UNITY] LINK <targets...>)
# Builds every .cpp of the folder (and of its subfolders with RECURSE) into the static library
# rp_<folder>, with UNITY in batches (rp_unity_build). Engine libraries (without GUI) may neither
# link Qt Gui/Widgets (rp_check_engine_libraries) nor include their headers (rp_engine_guard).
function(rp_library folder)
  cmake_parse_arguments(ARG "GUI;RECURSE;UNITY" "" "LINK" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(rp_${folder} STATIC ${_sources})
  target_include_directories(rp_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(rp_${folder} PUBLIC ${ARG_LINK})
  if(ARG_GUI)
    rp_precompile_headers(rp_${folder} GUI)
  else()
    set_property(GLOBAL APPEND PROPERTY RP_ENGINE_LIBRARIES rp_${folder})
    rp_engine_guard(rp_${folder})
    rp_precompile_headers(rp_${folder} ENGINE)
  endif()
  if(ARG_UNITY)
    rp_unity_build(rp_${folder})
  endif()
endfunction()

# Compiled in batches of eight files as one, a folder's files compile the Qt and standard
# templates they all use once per batch instead of once per file: a third less compile time on
# the playlists library. Only for the folders whose file-local names (anonymous namespaces,
# statics) differ from file to file, which opt in with UNITY: a clash there shows as a
# redefinition, fixed by a more telling name. RP_UNITY_BUILD=OFF compiles file by file.
option(RP_UNITY_BUILD "Compile the folders that allow it in batches of files" ON)
function(rp_unity_build target)
  if(RP_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# Nearly every file includes Qt's containers, strings and files and a handful of standard headers,
# and parsing them is a large part of each compile. They are parsed once per family below.
option(RP_PRECOMPILED_HEADERS "Precompile the Qt and standard headers" ON)
set(RP_PCH_ENGINE
    <algorithm> <array> <atomic> <chrono> <cmath> <functional> <limits> <map> <memory> <mutex>
    <optional> <set> <string> <unordered_map> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject> <QRegularExpression> <QSet>
    <QString> <QStringList> <QVariant>)
set(RP_PCH_GUI ${RP_PCH_ENGINE}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFormLayout>
    <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMessageBox> <QPushButton>
    <QSpinBox> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(RP_PCH_TEST ${RP_PCH_ENGINE} <QTemporaryDir> <gtest/gtest.h>)
set(RP_PCH_TEST_GUI ${RP_PCH_GUI} <QTemporaryDir> <QTest> <gtest/gtest.h>)

# rp_precompile_headers(<target> ENGINE|GUI|TEST|TEST_GUI)
# The first library of a family compiles its headers and the other libraries of the family reuse
# them, which GCC allows as long as the options that shape the code agree and no macro is defined
# differently (a macro only some define, as QT_NETWORK_LIB, is fine while the headers do not read
# it). GCC says so (-Winvalid-pch, an error in the test build) when that no longer holds. Each
# test program compiles its own: QtTest defines its folder as a macro for every program. Clang
# refuses any difference in macros, so there every target compiles its own.
function(rp_precompile_headers target family)
  if(NOT RP_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(_donor GLOBAL PROPERTY RP_PCH_DONOR_${family})
  if(_donor AND family MATCHES "^(ENGINE|GUI)$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${_donor})
  else()
    target_precompile_headers(${target} PRIVATE ${RP_PCH_${family}})
    if(NOT _donor)
      set_property(GLOBAL PROPERTY RP_PCH_DONOR_${family} ${target})
    endif()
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

# rp_test(<name> SOURCES <files...> LINK <targets...> [GUI] [UNITY])
# One test executable; GUI tests get a QApplication on the offscreen platform.
function(rp_test name)
  cmake_parse_arguments(ARG "GUI;UNITY" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_UNITY)
    rp_unity_build(${name})
    # GCC warns when a class of a header derives from one in an anonymous namespace, as a test
    # derives from its fixture; in a batch every file counts as a header, so it would warn on
    # every test of a fixture that is rightly file-local.
    if(RP_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE rp_test_main_gui)
    rp_precompile_headers(${name} TEST_GUI)
  else()
    target_link_libraries(${name} PRIVATE rp_test_main)
    rp_precompile_headers(${name} TEST)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock Qt6::Test)
  # The code under test keeps its optimisation; a test file only calls it, and compiling the
  # test files was as slow as compiling everything they test.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  # Tests that talk to the library start the real database server.
  if(TARGET RotaplannerDB)
    add_dependencies(${name} RotaplannerDB)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
