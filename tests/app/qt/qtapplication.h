#pragma once

#include <QCoreApplication>

namespace qm::test {

// The one application object of the Qt test program, made on first use (GoogleTest owns main).
inline QCoreApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "appqt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

}  // namespace qm::test
