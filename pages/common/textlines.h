#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace qm::pages {

// The most characters `maxLines` lines of `width` pixels can show in any of the program's type
// roles (no character that takes room is narrower than two pixels at 12 pixels and up). Laying
// out or eliding a text measures all of it, a description of 100,000 characters included, so a
// list that shows a line or two of a text lays out no more than this of it.
qsizetype shownTextLength(int width, int maxLines);

// The start of a UTF-8 text, at most `maxChars` characters of it, converted; a text cut short
// ends in "…". Only that start is converted.
QString shownTextStart(std::string_view utf8, qsizetype maxChars);

// The start of a UTF-8 text by which a question names an item ("Delete Plan" and the plan's
// description): a few lines of a dialog, cut with "…" where the text is longer. A dialog that
// lays out a description of 100,000 characters is tens of thousands of pixels high.
std::string namingText(std::string_view utf8);

// A text on one line of the width, cut with "…" where it does not fit. Only the start that the
// line can show is measured: eliding all of a 100,000-character text takes some 18 ms, a list row
// that is painted on every hover.
QString elidedLine(const QString& text, const QFontMetrics& metrics, int width);

// The lines of a text as drawn in the width: wrapped at word boundaries (anywhere for Chinese),
// at most maxLines of them, the last allowed one holding the rest of the text cut with "…". Only
// the start that the lines can show is laid out. None for an empty text or no width.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace qm::pages
