/*
 * Builds the tag from Qt's name, "de_DE" becoming "de-DE"; the C locale is answered first because
 * its name is just "C".
 */
#include "app/qt/systemlocale.h"

#include <QString>

namespace qm::app {

std::string localeTag(const QLocale& locale) {
  if (locale.language() == QLocale::C) {
    return "en";
  }
  QString name = locale.name();
  name.replace(QLatin1Char('_'), QLatin1Char('-'));
  return name.toStdString();
}

std::string systemLocaleTag() {
  return localeTag(QLocale::system());
}

}  // namespace qm::app
