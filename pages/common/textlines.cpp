/*
 * Cuts text by two measures: UTF-8 by a count of code points, before it is converted, and QString
 * by an upper bound on what the width can hold, before Qt measures or lays it out. bytesOfStart
 * serves the first way, shownTextLength and shownStart the second. The bound errs on the long
 * side, so the cut to the pixel is still left to elidedText.
 */
#include "pages/common/textlines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <optional>

#include "pages/common/qtext.h"

namespace qm::pages {
namespace {

constexpr int kNarrowestAdvance = 2;

const QString& ellipsis() {
  static const QString text = QStringLiteral("…");
  return text;
}

// How many characters a question shows of the item it names.
constexpr qsizetype kNamingChars = 200;

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The bytes of the text's first `maxChars` characters; none when the text has no more.
std::optional<std::size_t> bytesOfStart(std::string_view utf8, qsizetype maxChars) {
  std::size_t end = 0;
  for (qsizetype chars = 0; end < utf8.size(); ++chars) {
    // Tested only while bytes remain, so a text of exactly maxChars characters is not cut: "aé"
    // gives none for 2 and one byte for 1.
    if (chars == maxChars) {
      return end;
    }
    ++end;
    while (end < utf8.size() && isContinuationByte(utf8[end])) {
      ++end;
    }
  }
  return std::nullopt;
}

}  // namespace

qsizetype shownTextLength(int width, int maxLines) {
  // For 100 pixels and 2 lines this is 2 * (100 / 2 + 1) = 102; the 1 keeps it above zero where
  // there is no width.
  return static_cast<qsizetype>(std::max(1, maxLines)) *
         (std::max(0, width) / kNarrowestAdvance + 1);
}

QString shownTextStart(std::string_view utf8, qsizetype maxChars) {
  const std::optional<std::size_t> cut = bytesOfStart(utf8, maxChars);
  return cut ? qs(utf8.substr(0, *cut)) + ellipsis() : qs(utf8);
}

std::string namingText(std::string_view utf8) {
  const std::optional<std::size_t> cut = bytesOfStart(utf8, kNamingChars);
  return cut ? std::string(utf8.substr(0, *cut)) + "…" : std::string(utf8);
}

namespace {

// The start of a text that maxLines lines of the width can show, cut with "…" where it is longer.
QString shownStart(const QString& whole, int width, int maxLines) {
  const qsizetype most = shownTextLength(width, maxLines);
  if (whole.size() <= most) {
    return whole;
  }
  // One place goes to the "…", and a surrogate pair on the cut is dropped whole rather than split.
  qsizetype cut = most - 1;
  if (cut > 0 && whole.at(cut - 1).isHighSurrogate()) {
    --cut;
  }
  return whole.left(cut) + ellipsis();
}

}  // namespace

QString elidedLine(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(shownStart(text, width, 1), Qt::ElideRight, width);
}

QStringList wrappedLines(const QString& whole, const QFont& font, int width, int maxLines) {
  QStringList out;
  if (whole.isEmpty() || width <= 0) {
    return out;
  }
  const QString text = shownStart(whole, width, maxLines);
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
      break;
    }
    line.setLineWidth(width);
    // The last allowed line takes all the text from its start, not just its own part, so that
    // elidedText sees what is left over; simplified turns line breaks into spaces.
    if (static_cast<int>(out.size()) >= maxLines - 1) {
      const QString rest = text.mid(line.textStart()).simplified();
      out << metrics.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

}  // namespace qm::pages
