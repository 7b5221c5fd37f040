#pragma once

#include <QKeySequence>
#include <QString>

namespace qm::pages {

// A control's tooltip with the key that does the same: "Next day (Ctrl+PgDown)".
inline QString withShortcut(const QString& tip, const QKeySequence& keys) {
  return QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText));
}

}  // namespace qm::pages
