#pragma once

#include <QApplication>

namespace qm::test {

// The one application object of the Qt test program, made on first use (GoogleTest owns main).
// A widget application, since the clipboard and the file dialogs need one.
inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "appqt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

}  // namespace qm::test
