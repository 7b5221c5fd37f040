/*
 * Passes text between UTF-8 strings and Qt's clipboard, which needs a running QGuiApplication.
 */
#include "app/qt/qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace qm::app {

void QtClipboard::setText(const std::string& text) {
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<std::string> QtClipboard::text() const {
  const QString value = QGuiApplication::clipboard()->text();
  // A null string means no text; an empty one is returned.
  if (value.isNull()) {
    return std::nullopt;
  }
  return value.toStdString();
}

}  // namespace qm::app
