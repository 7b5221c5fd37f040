# Every Qt target links quillmor_qt_flags as well as quillmor_flags. Texts become QString only
# on purpose (QStringLiteral, u"..."_s, QString::fromUtf8), so every text is UTF-8 by intent; and
# a connection to a function always names the object it lives with, so that none outlives its
# receiver. Qt before 6.7 does not know QT_NO_CONTEXTLESS_CONNECT; there the ctest
# "qt_connect_context" scans the Qt sources for connections without a context object.
add_library(quillmor_qt_flags INTERFACE)
target_compile_definitions(quillmor_qt_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_URL_CAST_FROM_STRING)

# The Qt Widgets headers that most widget sources include, parsed once instead of once per
# source: they are most of the compile time of a widget source. Each source still includes what it
# uses, so this only changes how fast a target builds. One precompiled header serves every Qt
# library, and one (with QTest, unoptimised like the tests) the Qt test programs of a folder: each
# is some 200 MB on disk, too much to keep a copy per target.
set(QUILLMOR_QT_PCH_HEADERS
  <QApplication> <QEvent> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPointer>
  <QPushButton> <QScrollArea> <QString> <QToolButton> <QVBoxLayout> <QWidget>)
function(quillmor_qt_pch_host name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only carries the precompiled header that the Qt targets share.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE quillmor_flags quillmor_qt_flags Qt6::Widgets ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  quillmor_qt_pch_host(quillmor_qt_pch)
  target_precompile_headers(quillmor_qt_pch PRIVATE ${QUILLMOR_QT_PCH_HEADERS})
endif()

# quillmor_qt_precompile(target) for a Qt library; quillmor_qt_precompile(target <QTest>) for a Qt
# test program. QtTest defines the folder of the target that uses it, so the test programs share
# one header per folder (and per use of QtNetwork).
function(quillmor_qt_precompile target)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  if(NOT ARGN)
    target_precompile_headers(${target} REUSE_FROM quillmor_qt_pch)
    return()
  endif()
  string(MD5 folder "${CMAKE_CURRENT_BINARY_DIR}")
  string(SUBSTRING ${folder} 0 8 folder)
  set(host quillmor_qt_test_pch_${folder})
  set(qt Qt6::Test)
  # QTest brings in its network helpers when the program uses QtNetwork.
  get_target_property(links ${target} LINK_LIBRARIES)
  if("Qt6::Network" IN_LIST links)
    string(APPEND host _network)
    list(APPEND qt Qt6::Network)
  endif()
  if(NOT TARGET ${host})
    quillmor_qt_pch_host(${host} ${qt})
    target_compile_options(${host} PRIVATE -O0)
    target_precompile_headers(${host} PRIVATE ${QUILLMOR_QT_PCH_HEADERS} ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# The Qt libraries compile in unity batches: their sources share the Qt templates they
# instantiate, which a batch generates once. Batches stay small because these sources are
# optimised, so a change to one recompiles a few. The core libraries have helpers of the same
# name in several sources and compile one file at a time.
set(QUILLMOR_QT_UNITY_BATCH 4 CACHE STRING
  "Qt library sources compiled together in one unit; 0 compiles each file on its own")
function(quillmor_qt_unity target)
  if(QUILLMOR_QT_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMOR_QT_UNITY_BATCH})
  endif()
endfunction()
