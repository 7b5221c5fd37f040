#pragma once

#include <QApplication>

namespace qm::test {

// The one application object of the Qt test program, made on first use (GoogleTest owns main).
// A widget application, since the clipboard and the file dialogs need one. It is never destroyed:
// at exit Qt's own thread storage is gone before static objects are, and the application's
// destructor needs it.
inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "appqt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

}  // namespace qm::test
