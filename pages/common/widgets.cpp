#include "pages/common/widgets.h"

#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "pages/common/keyboardpaths.h"
#include "pages/common/qtext.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

class ElidingLabelImpl final : public QLabel {
 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override {
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3,
                 QLabel::minimumSizeHint().height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine,
                     elidedLine(text(), fontMetrics(), area.width()));
  }
};

// The buttons the sheet fills draw the inner line of their focus ring over the sheet's painting.
template <typename Button>
class FilledFocus final : public Button {
 public:
  using Button::Button;

 protected:
  void paintEvent(QPaintEvent* event) override {
    Button::paintEvent(event);
    paintFocusLineOnFill(*this);
  }
};

// A label that, once it wraps, asks for the height its text needs at the width it has been
// given, whatever the layout around it does with heights for widths: an item aligned in a box
// layout, a list row sized by its widget's size hint or a window's minimum size all ask for a
// height at another width than the one the label ends up with, and its last lines were cut.
// It prefers the width of its text on one line, so that a short message stays on one line.
class TextLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  bool hasHeightForWidth() const override { return !wordWrap() && QLabel::hasHeightForWidth(); }

  QSize sizeHint() const override {
    if (!wordWrap()) {
      return QLabel::sizeHint();
    }
    const int width = std::max(QLabel::minimumSizeHint().width(), oneLineWidth());
    return {width, neededHeight(placed() ? this->width() : width)};
  }

  QSize minimumSizeHint() const override {
    if (!wordWrap()) {
      return QLabel::minimumSizeHint();
    }
    const QSize base = QLabel::minimumSizeHint();
    return {base.width(), placed() ? neededHeight(width()) : base.height()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (wordWrap() && event->size().width() != event->oldSize().width()) {
      // Another width wraps into other lines: the layout asks again.
      updateGeometry();
    }
  }

 private:
  // Whether a layout (or the owner) has given the label its width yet.
  bool placed() const { return testAttribute(Qt::WA_Resized) && width() > 0; }

  int neededHeight(int width) const {
    return std::max(QLabel::minimumSizeHint().height(), QLabel::heightForWidth(width));
  }

  int oneLineWidth() const {
    const QFontMetrics metrics = fontMetrics();
    const QRect text = metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                            Qt::TextExpandTabs, this->text());
    int extra = width() - contentsRect().width() + 2 * margin();
    // QLabel keeps half an x off a frame when it has no indent of its own.
    if (indent() < 0 && frameWidth() > 0) {
      extra += metrics.horizontalAdvance(QLatin1Char('x'));
    }
    return text.width() + extra;
  }
};

// An icon glyph painted in its button's text colour of the moment: the style asks for the
// picture at every paint, so a change of theme or role shows at once.
class TextColouredGlyph final : public QIconEngine {
 public:
  TextColouredGlyph(Icon icon, int size, QAbstractButton* button)
      : m_icon(icon), m_size(size), m_button(button) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const QPalette::ColorGroup group =
        mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    const QColor colour = m_button ? m_button->palette().color(group, QPalette::ButtonText)
                                   : toQColor(activeColorScheme().onSurface);
    painter->save();
    painter->setPen(colour);
    painter->setFont(iconFont(m_size));
    // The glyph keeps its size in any rectangle the style gives: a larger one centres it.
    painter->drawText(rect, Qt::AlignCenter, iconGlyph(m_icon));
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // The size in the screen's pixels; QIcon gives the picture its pixel ratio afterwards.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return size.boundedTo(QSize(m_size, m_size));
  }

  QIconEngine* clone() const override { return new TextColouredGlyph(*this); }

 private:
  Icon m_icon;
  int m_size;
  QPointer<QAbstractButton> m_button;
};

}  // namespace

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) {
    return text;
  }
  // Tooltips guess whether a text is markup; escaped text inside a paragraph never is.
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

QString literalMnemonics(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}

QPushButton* makeButton(const QString& text, const char* role, std::string_view objectName,
                        QWidget* parent) {
  auto* button = new FilledFocus<QPushButton>(text, parent);
  button->setObjectName(qs(objectName));
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  setStyleRole(button, role);
  setTypeRole(button, TypeRole::label);
  if (std::string_view(role) == "choiceChip") {
    markChoice(button);
  }
  return button;
}

QToolButton* makeIconButton(Icon icon, const QString& toolTip, std::string_view objectName,
                            const char* role, int iconSize, QWidget* parent) {
  auto* button = new FilledFocus<QToolButton>(parent);
  button->setObjectName(qs(objectName));
  button->setText(iconGlyph(icon));
  button->setFont(iconFont(iconSize));
  button->setToolTip(toolTip);
  button->setAccessibleName(toolTip);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(ui::kControlHeight + ui::kGap4, ui::kControlHeight + ui::kGap4);
  if (role && *role) {
    setStyleRole(button, role);
  }
  return button;
}

void setGlyphIcon(QAbstractButton* button, Icon icon, int size) {
  button->setIcon(QIcon(new TextColouredGlyph(icon, size, button)));
  button->setIconSize(QSize(size, size));
}

QScrollArea* makeControlsScrollArea(std::string_view objectName, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(qs(objectName));
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);
  return area;
}

QLabel* makeLabel(const QString& text, TypeRole type, std::string_view objectName,
                  QWidget* parent) {
  auto* label = new TextLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (!objectName.empty()) {
    label->setObjectName(qs(objectName));
  }
  setTypeRole(label, type);
  return label;
}

QLabel* makeIconLabel(Icon icon, int size, std::string_view objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(iconGlyph(icon));
  label->setFont(iconFont(size));
  label->setAlignment(Qt::AlignCenter);
  if (!objectName.empty()) {
    label->setObjectName(qs(objectName));
  }
  return label;
}

}  // namespace qm::pages

namespace qm::pages {

QLabel* makeElidingLabel(const QString& text, TypeRole type, std::string_view objectName,
                         QWidget* parent) {
  auto* label = new ElidingLabelImpl(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setToolTip(plainToolTip(text));
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  if (!objectName.empty()) {
    label->setObjectName(qs(objectName));
  }
  setTypeRole(label, type);
  return label;
}

}  // namespace qm::pages

namespace qm::pages {

BackTitleBar makeBackTitleBar(const QString& backText, const QString& title,
                              std::string_view prefix, QWidget* parent) {
  const std::string name(prefix);
  auto* bar = new QWidget(parent);
  bar->setObjectName(qs(name + "TitleBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(ui::kHeaderHeight);
  setStyleRole(bar, "headerBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(ui::kGap8, 0, ui::kGap8, 0);
  row->setSpacing(ui::kGap4);
  QToolButton* back = makeIconButton(Icon::arrowBack, backText, name + "BackButton",
                                     "onPrimaryIcon", ui::kBarIconSize, bar);
  QLabel* label = makeElidingLabel(title, TypeRole::title, name + "Title", bar);
  row->addWidget(back);
  row->addSpacing(ui::kGap8);
  row->addWidget(label, 1);
  return BackTitleBar{bar, row, back, label};
}

NoticeBox makeNoticeBox(std::string_view prefix, QWidget* parent) {
  const std::string name(prefix);
  auto* box = new QWidget(parent);
  box->setObjectName(qs(name + "Box"));
  box->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(box, "notice");
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(ui::kGap12, ui::kGap12, ui::kGap12, ui::kGap12);
  row->setSpacing(ui::kGap12);
  QLabel* icon = makeIconLabel(Icon::info, ui::kBarIconSize, name + "Icon", box);
  setStyleRole(icon, "noticeText");
  row->addWidget(icon, 0, Qt::AlignTop);
  return NoticeBox{box, row};
}

}  // namespace qm::pages
