#pragma once

#include <QApplication>

#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"

namespace qm::test {

// The one application object of the widget tests, made on first use (GoogleTest owns main),
// with the fonts and the default light theme in place, as the program starts. It is never
// destroyed: at exit Qt's thread storage is gone before static objects are, and the
// application's destructor (which unloads the application fonts) needs it.
inline QApplication& widgetApplication() {
  static int argc = 1;
  static char name[] = "pages_common_tests";
  static char* argv[] = {name, nullptr};
  static QApplication& application = *new QApplication(argc, argv);
  static const bool prepared = [] {
    pages::loadApplicationFonts();
    pages::applyTheme(pages::colorSchemeFrom(0xFF2196F3, false));
    return true;
  }();
  (void)prepared;
  return application;
}

}  // namespace qm::test
