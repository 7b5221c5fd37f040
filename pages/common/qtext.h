#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qm::pages {

// The core's UTF-8 texts and Qt's, converted at the edge and nowhere else.
inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string toStd(const QString& text) {
  return text.toStdString();
}

}  // namespace qm::pages
