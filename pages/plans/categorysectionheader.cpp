/*
 * Draws a section title over a rounded plate that is sized from the text at each paint, then lets
 * the label draw the text on top.
 */
#include "pages/plans/categorysectionheader.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "pages/common/cardcolors.h"
#include "pages/common/qtext.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

CategorySectionHeader::CategorySectionHeader(const std::string& text, QWidget* parent)
    : QLabel(parent) {
  setObjectName(QStringLiteral("categorySectionHeader"));
  // Keeps a name that contains markup from being shown as rich text.
  setTextFormat(Qt::PlainText);
  setText(qs(text));
  setTypeRole(this, TypeRole::label);
  setStyleRole(this, "muted");
  setContentsMargins(ui::kPageMargin + ui::kGap4, ui::kGap16, ui::kPageMargin, ui::kGap8);
}

void CategorySectionHeader::paintEvent(QPaintEvent* event) {
  const QRect text = contentsRect();
  // Capped by the label's room: in 300 pixels, a text of 80 gets 80 and one of 400 gets 300.
  const int width = std::min(text.width(), QFontMetrics(font()).horizontalAdvance(this->text()));
  const QRect plate = QRect(text.left(), text.top(), width, text.height())
                          .adjusted(-ui::kGap4, -ui::kGap4, ui::kGap4, ui::kGap4);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(plate), ui::kRadiusSmall, ui::kRadiusSmall);
  painter.fillPath(shape, toQColor(plateColor(activeColorScheme())));
  // Ends before the base class paints, since only one painter may be active on a widget.
  painter.end();
  QLabel::paintEvent(event);
}

}  // namespace qm::pages
