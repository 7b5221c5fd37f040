#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace qm::pages {

// The lines of a text as drawn in the width: wrapped at word boundaries (anywhere for Chinese),
// at most maxLines of them, the last allowed one holding the rest of the text cut with "…".
// None for an empty text or no width.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace qm::pages
