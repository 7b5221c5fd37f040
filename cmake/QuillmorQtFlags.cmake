# Every Qt target links quillmor_qt_flags as well as quillmor_flags. Texts become QString only
# on purpose (QStringLiteral, u"..."_s, QString::fromUtf8), so every text is UTF-8 by intent; and
# a connection to a function always names the object it lives with, so that none outlives its
# receiver. Qt before 6.7 does not know QT_NO_CONTEXTLESS_CONNECT; there the ctest
# "qt_connect_context" scans the Qt sources for connections without a context object.
add_library(quillmor_qt_flags INTERFACE)
target_compile_definitions(quillmor_qt_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_URL_CAST_FROM_STRING)

# The Qt Widgets headers that most widget sources include, parsed once per target instead of
# once per source: they are most of the compile time of a widget source. Each source still
# includes what it uses, so this only changes how fast a target builds.
function(quillmor_qt_precompile target)
  target_precompile_headers(${target} PRIVATE
    <QApplication> <QEvent> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPointer>
    <QPushButton> <QScrollArea> <QString> <QToolButton> <QVBoxLayout> <QWidget> ${ARGN})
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
