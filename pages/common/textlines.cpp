#include "pages/common/textlines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace qm::pages {

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList out;
  if (text.isEmpty() || width <= 0) {
    return out;
  }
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
