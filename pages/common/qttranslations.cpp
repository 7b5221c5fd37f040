/*
 * Loads a QTranslator on request and keeps it installed in the application until it is switched
 * off or its owner is destroyed.
 */
#include "pages/common/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "model/logger.h"

namespace qm::pages {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
  setChinese(false);
}

bool QtTranslations::setChinese(bool chinese) {
  if (chinese == m_installed) {
    return true;
  }
  if (!chinese) {
    // Taken out before the reset deletes it, since the application holds only a plain pointer to
    // it.
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_installed = false;
    return true;
  }
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // On failure m_installed stays false, so the next request tries the load again.
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
    model::logWarning("Qt's Chinese translation could not be loaded from " + folder.toStdString());
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  m_translator = std::move(translator);
  m_installed = true;
  return true;
}

}  // namespace qm::pages
