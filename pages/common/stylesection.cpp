/*
 * Builds the editor controls for an item's style: pure helpers that derive a changed style, the
 * colour picker dialog, the separator field and the collapsible section that holds the rows. An
 * edit takes one path: a control's callback reads the current style through the EditorItem, passes
 * it to one of the styleWith functions and hands the result to setStyle. In the section the way
 * back is the item's notifier, which runs refresh() to redraw the rows and the summary. Since the
 * style is read again at the moment of each edit, a change to one field does not undo a change
 * made to another in the meantime.
 */
#include "pages/common/stylesection.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/changenotifier.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/durationpicker.h"
#include "pages/common/expandablesection.h"
#include "pages/common/flowlayout.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The grey of the palette, for the borders the picker and the colour row draw.
constexpr model::Color kGrey{0xFF9E9E9EU};
// Outer diameter of a painted circle, border included; paintEvent() insets its pen so that a
// thicker border does not make the circle larger.
constexpr int kCircleSize = 40;
// Room around a circle for the focus ring.
constexpr int kCircleSide = kCircleSize + 2 * ui::kFocusRingWidth;
// Ten circles and their gaps fill the widest dialog's content.
constexpr int kCirclesPerRow = 10;
constexpr int kSelectedBorder = 3;
constexpr int kSquareSize = 24;
constexpr int kSquareRadius = 4;
constexpr int kClearIconSize = 20;

// Treats a missing style as a default one, so the result here always holds a style. Callers for
// which "nothing set on nothing" should stay without a style must test for that before they call.
std::optional<model::StyleModel> withChange(const std::optional<model::StyleModel>& style,
                                            const model::StyleModelChanges& change) {
  return style.value_or(model::StyleModel{}).copyWith(change);
}

// An empty widget rather than layout spacing, so that the caller can keep the pointer and hide the
// gap together with a row.
QWidget* gap(int height, QWidget* parent) {
  auto* spacer = new QWidget(parent);
  spacer->setFixedHeight(height);
  return spacer;
}

// The filled square at the end of the colour row.
class ColorSquare final : public QWidget {
 public:
  explicit ColorSquare(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("styleColorSquare"));
    setFixedSize(kSquareSize, kSquareSize);
  }
  // The square paints from m_color alone, so the update() is what makes a new colour appear.
  void setColor(std::optional<model::Color> color) {
    m_color = color;
    update();
  }
  const std::optional<model::Color>& color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toQColor(kGrey.argb), ui::kBorderWidth));
    painter.setBrush(m_color ? QBrush(QColor::fromRgba(m_color->argb)) : QBrush(Qt::NoBrush));
    // The half-pixel inset puts the centre of a one-pixel pen on pixel centres, which keeps the
    // outline sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSquareRadius,
                            kSquareRadius);
  }

 private:
  std::optional<model::Color> m_color;
};

// Dialogs answer with strings, so a colour travels through the picker as the decimal form of its
// ARGB number: 0xFFF44336 becomes "4294198070". colorOfValue() reads it back, and the two must
// change together.
std::string colorValue(model::Color color) {
  return std::to_string(color.argb);
}

// The digits must run to the end of the string: from_chars stops at the first character that is no
// digit, so "12x" stops before the x and gives no colour, and neither does an empty string.
std::optional<model::Color> colorOfValue(const std::string& value) {
  std::uint32_t argb = 0;
  const char* end = value.data() + value.size();
  if (value.empty() || std::from_chars(value.data(), end, argb).ptr != end) {
    return std::nullopt;
  }
  return model::Color{argb};
}

}  // namespace

// A bool has no "none" value, so even switching the reminder off on an item without a style
// creates a style that holds false.
std::optional<model::StyleModel> styleWithReminder(const std::optional<model::StyleModel>& style,
                                                   bool reminder) {
  return withChange(style, {.reminder = reminder});
}

std::optional<model::StyleModel> styleWithShowInBanner(
    const std::optional<model::StyleModel>& style, bool showInBanner) {
  return withChange(style, {.showInBanner = showInBanner});
}

std::optional<model::StyleModel> styleWithColor(const std::optional<model::StyleModel>& style,
                                                const std::optional<model::Color>& color) {
  // Clearing a colour that was never there must not create a style; without this test withChange()
  // would return an empty one. An existing style does go through, which is how its colour is
  // removed.
  if (!style && !color) {
    return std::nullopt;
  }
  return withChange(style, {.color = color});
}

std::optional<model::StyleModel> styleWithSeparator(const std::optional<model::StyleModel>& style,
                                                    const std::optional<std::string>& separator) {
  // The same rule as for the colour: no style and no separator stays no style. An empty but
  // present string counts as a separator here, so SeparatorField turns empty text into nullopt
  // first.
  if (!style && !separator) {
    return std::nullopt;
  }
  return withChange(style, {.separator = separator});
}

// A zero duration is stored like any other value and creates a style when there is none.
std::optional<model::StyleModel> styleWithTimeTaken(const std::optional<model::StyleModel>& style,
                                                    model::Duration timeTaken) {
  return withChange(style, {.timeTaken = timeTaken});
}

DurationField* makeTimeTakenField(PageContext context, const EditorItem& item, QWidget* parent) {
  const std::optional<model::StyleModel> style = item.style ? item.style() : std::nullopt;
  // The callback holds its own copy of the item, because the field outlives this call and the
  // reference passed in. It asks for the style again when a duration is picked instead of using
  // the one read above, which may be out of date by then.
  return new DurationField(
      context, style && style->timeTaken ? *style->timeTaken : model::Duration::zero(),
      [item](model::Duration duration) {
        if (item.setStyle) {
          item.setStyle(styleWithTimeTaken(item.style(), duration));
        }
      },
      parent);
}

// Built once, on the first call, and shared afterwards, so the returned reference stays valid. The
// position in the list matters: it decides the place of a circle in the dialog, its object name
// ("colorSwatch0" is red) and the order in which the arrow keys go through.
const std::vector<model::Color>& paletteColors() {
  static const std::vector<model::Color> colors{
      {0xFFF44336U},  // red
      {0xFFE91E63U},  // pink
      {0xFF9C27B0U},  // purple
      {0xFF673AB7U},  // deep purple
      {0xFF3F51B5U},  // indigo
      {0xFF2196F3U},  // blue
      {0xFF03A9F4U},  // light blue
      {0xFF00BCD4U},  // cyan
      {0xFF009688U},  // teal
      {0xFF4CAF50U},  // green
      {0xFF8BC34AU},  // light green
      {0xFFCDDC39U},  // lime
      {0xFFFFEB3BU},  // yellow
      {0xFFFFC107U},  // amber
      {0xFFFF9800U},  // orange
      {0xFFFF5722U},  // deep orange
      {0xFF795548U},  // brown
      {0xFF607D8BU},  // blue grey
  };
  return colors;
}

ColorCircle::ColorCircle(std::optional<model::Color> color, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_selected(selected) {
  // Reachable by Tab as well as by click, which the arrow keys need as a starting point.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize ColorCircle::sizeHint() const {
  return QSize(kCircleSide, kCircleSide);
}

// Paints fill, border, the cross of the no-colour circle and the focus ring, in that order. The
// border marks the current colour and the ring marks the keyboard focus, so one circle can show
// both.
void ColorCircle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = activeColorScheme();
  const qreal inset = ui::kFocusRingWidth;
  const int border = m_selected ? kSelectedBorder : ui::kBorderWidth;
  // A pen is centred on its outline, so half the border is taken off on top of the focus margin.
  // With the selected border of 3 the ellipse is 37 wide and the stroke brings it back to 40; a
  // thinner border gives the same outer size, and the circles stay equal.
  const QRectF circle = QRectF(rect()).adjusted(inset + border / 2.0, inset + border / 2.0,
                                                -inset - border / 2.0, -inset - border / 2.0);
  // The ring of the current colour in the text colour, so that it stands out in either theme.
  painter.setPen(QPen(m_selected ? toQColor(scheme.onSurface) : toQColor(kGrey.argb), border));
  painter.setBrush(m_color ? QBrush(QColor::fromRgba(m_color->argb)) : QBrush(Qt::NoBrush));
  painter.drawEllipse(circle);
  if (!m_color) {
    QFont icons = iconFont(kClearIconSize);
    painter.setFont(icons);
    painter.setPen(toQColor(scheme.onSurfaceVariant));
    painter.drawText(rect(), Qt::AlignCenter, iconGlyph(Icon::clear));
  }
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(scheme.primary), ui::kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void ColorCircle::keyPressEvent(QKeyEvent* event) {
  // Enter on the keypad arrives with the keypad modifier, as arrow keys do on some platforms.
  // Masking it lets those count as plain keys, while Shift, Ctrl and the like still prevent the
  // handling here.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (modifiers == Qt::NoModifier) {
        // Taken here: the dialog would press its Cancel.
        event->accept();
        click();
        return;
      }
      break;
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -m_perRow;
      break;
    case Qt::Key_Down:
      step = m_perRow;
      break;
    default:
      break;
  }
  // Whatever is not a plain arrow key goes to the base class, which presses the button on Space.
  // The parent is needed because the neighbours are looked up among its children.
  if (step == 0 || modifiers != Qt::NoModifier || parentWidget() == nullptr) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  event->accept();
  // Direct children come in the order they were created, so this list matches the order on screen
  // only as long as the picker creates its circles in that order and does not restack them.
  const QList<ColorCircle*> circles =
      parentWidget()->findChildren<ColorCircle*>(Qt::FindDirectChildrenOnly);
  const auto at = static_cast<int>(circles.indexOf(this));
  // The picker has 19 circles, 0 to 18, in rows of 10. Down from 3 goes to 13 and Up from 12 to 2,
  // but Down from 9 would be 19 and stays put. Right from 9 goes on to 10, the start of the next
  // row.
  const int target = at + step;
  // Left and Right stop at the ends; a row up or down that is not there keeps the focus.
  if (at >= 0 && target >= 0 && target < circles.size()) {
    circles.at(target)->setFocus(Qt::TabFocusReason);
  }
}

// The picked colour passes through three steps: a circle's click calls finish with the colour as
// text, showContent() delivers that text to the callback below, and the callback parses it and
// calls onPicked.
void showColorPicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                     const std::optional<model::Color>& current,
                     std::function<void(model::Color)> onPicked) {
  ContentDialogRequest request;
  request.objectName = "colorPickerDialog";
  request.title = texts.pick("选择颜色", "Select color");
  // The builder captures the current colour and the label by value, so it does not depend on the
  // caller's references when the dialog runs it.
  request.content = [current, noColor = texts.pick("无颜色", "No color")](DialogFinish finish) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("colorPicker"));
    auto* flow = new FlowLayout(content, ui::kGap8);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](std::optional<model::Color> color, const QString& name,
                         const std::string& objectName) {
      // The test of color keeps the no-colour circle from being marked as current: when no colour
      // is set, both optionals are empty and would compare equal.
      auto* circle = new ColorCircle(color, color && current == color, content);
      circle->setObjectName(qs(objectName));
      circle->setToolTip(name);
      circle->setAccessibleName(name);
      circle->setCirclesPerRow(kCirclesPerRow);
      // The answer has to be a number, so "no colour" is sent as the marker and turned back into
      // an absent colour by the caller, as in StyleSection::pickColor().
      const model::Color answer = color.value_or(kNoColorMarker);
      // finish and answer are copied because the click comes after this builder has returned; the
      // by-reference captures of add are used only while it runs.
      QObject::connect(circle, &QAbstractButton::clicked, content,
                       [finish, answer] { finish(colorValue(answer)); });
      flow->addWidget(circle);
    };
    const auto& colors = paletteColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
      // The tooltip and accessible name are the colour's hex form, such as "#f44336", and so need
      // no translation.
      add(colors[i], QColor::fromRgba(colors[i].argb).name(), "colorSwatch" + std::to_string(i));
    }
    add(std::nullopt, qs(noColor), "colorSwatchNone");
    // A dialog sizes itself from its content's minimum, not its height for a width, so the
    // wrap gets its rows' height for a width that fits the dialog.
    const int width = kCirclesPerRow * kCircleSide + (kCirclesPerRow - 1) * ui::kGap8;
    // Must follow the last add(), since the height depends on how many circles the layout holds:
    // 19 circles at ten per row make two rows.
    content->setFixedSize(width, flow->heightForWidth(width));
    return content;
  };
  request.buttons = {DialogButton{.label = texts.pick("取消", "Cancel"),
                                  .value = "",
                                  .style = ButtonStyle::text,
                                  .objectName = "colorPickerCancel"}};
  presenter.showContent(request,
                        [onPicked = std::move(onPicked)](std::optional<std::string> value) {
                          if (!value) {
                            return;
                          }
                          // An answer that does not parse as a colour is dropped, as is any answer
                          // when the caller gave no callback.
                          if (const auto color = colorOfValue(*value); color && onPicked) {
                            onPicked(*color);
                          }
                        });
}

SeparatorField::SeparatorField(const services::AppLocalizations& texts, EditorItem item,
                               QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_field(new QLineEdit(this)) {
  setObjectName(QStringLiteral("separatorField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row =
      new ListRow(Icon::shortText, qs(texts.pick("分隔符", "Separator")), "separatorRow", this);
  m_field->setObjectName(QStringLiteral("separatorText"));
  setStyleRole(m_field, "outlined");
  const auto style = m_item.style ? m_item.style() : std::nullopt;
  // Filled before textChanged is connected below; the other way round, showing the stored
  // separator would already count as an edit and write the style back.
  m_field->setText(qs(style && style->separator ? *style->separator : std::string()));
  m_field->setAccessibleName(qs(texts.pick("分隔符", "Separator")));
  row->addBelow(m_field);
  column->addWidget(row);
  // Runs on each change of the text, not just when editing ends. The text is stored as typed,
  // without trimming, so a separator of spaces is possible; only an emptied field removes it.
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!m_item.setStyle) {
      return;
    }
    const auto next = styleWithSeparator(
        m_item.style(), text.isEmpty() ? std::nullopt : std::optional<std::string>(toStd(text)));
    m_item.setStyle(next);
  });
}

StyleSection::StyleSection(PageContext context, EditorItem item, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_item(std::move(item)),
      m_section(
          new ExpandableSection(qs(context.texts.pick("样式", "Style")), "styleSection", this)) {
  // The callbacks and refresh() call the item's functions and the notifier without testing them,
  // so an item lacking them is refused here rather than failing at a later click.
  if (!m_item.notifier || !m_item.hasStyle() || !m_item.parentId) {
    throw std::invalid_argument("the style section needs an item with a style");
  }
  setObjectName(QStringLiteral("style"));
  const auto& texts = m_context.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_section);
  QWidget* content = m_section->content();
  QVBoxLayout* rows = m_section->contentLayout();

  // The switch starts as off only as a placeholder; refresh() at the end of the constructor sets
  // the real value, and the same goes for the banner switch.
  m_reminder = new ReminderSwitch(
      texts, false, [this](bool on) { m_item.setStyle(styleWithReminder(m_item.style(), on)); },
      content);
  rows->addWidget(m_reminder);
  m_reminderGap = gap(ui::kGap16, content);
  rows->addWidget(m_reminderGap);

  m_colorRow =
      new ListRow(Icon::palette, qs(texts.pick("颜色", "Color")), "styleColorRow", content);
  // The member is a plain QWidget pointer because ColorSquare is local to this source file. The
  // casts in shownColor() and refresh() rely on nothing else being assigned to it.
  m_colorSquare = new ColorSquare(m_colorRow);
  m_colorRow->addTrailing(m_colorSquare);
  m_colorRow->setAction([this] { pickColor(); });
  rows->addWidget(m_colorRow);
  m_bannerGap = gap(ui::kGap16, content);
  rows->addWidget(m_bannerGap);

  m_banner = new SwitchRow(
      Icon::viewDay, qs(texts.pick("在横幅显示", "Show in banner")), false,
      [this](bool on) { m_item.setStyle(styleWithShowInBanner(m_item.style(), on)); },
      "showInBannerSwitch", content);
  rows->addWidget(m_banner);
  rows->addWidget(gap(ui::kGap16, content));

  m_separator = new SeparatorField(texts, m_item, content);
  rows->addWidget(m_separator);
  rows->addWidget(gap(ui::kGap12, content));

  // Subscribed after all the rows exist, because refresh() uses their pointers unchecked. The
  // direct call after it gives the first display without waiting for a notification.
  m_onDraft = m_item.notifier->addListener([this] { refresh(); });
  refresh();
}

void StyleSection::pickColor() {
  // The answer may come after the section has been destroyed, so the callback holds a guarded
  // pointer that turns null in that case.
  QPointer<StyleSection> self(this);
  const auto style = m_item.style();
  showColorPicker(m_context.dialogs, m_context.texts, style ? style->color : std::nullopt,
                  [self](model::Color picked) {
                    if (!self) {
                      return;
                    }
                    // The marker has zero alpha while the palette colours are fully opaque, so the
                    // comparison cannot mistake a palette choice for "no colour".
                    const std::optional<model::Color> color =
                        picked == kNoColorMarker ? std::nullopt
                                                 : std::optional<model::Color>(picked);
                    self->m_item.setStyle(styleWithColor(self->m_item.style(), color));
                  });
}

std::optional<model::Color> StyleSection::shownColor() const {
  return static_cast<const ColorSquare*>(m_colorSquare)->color();
}

// Derives the whole display from the item's present style, so it can run at any time and any
// number of times. The separator field is left out: it takes its text once and is the source of
// later edits.
void StyleSection::refresh() {
  const auto& texts = m_context.texts;
  const std::optional<model::StyleModel> style = m_item.style();
  const bool isTask = m_item.draftType == model::DraftType::task;
  const bool hasParent = m_item.parentId().has_value();

  std::string summary;
  const auto add = [&summary](const std::string& part) {
    // The comma goes before a part only when something is already there: a separator "-" with a
    // colour set gives "-, Color", and a colour alone gives "Color".
    summary += (summary.empty() ? "" : ", ") + part;
  };
  if (style && style->separator && !style->separator->empty()) {
    add(*style->separator);
  }
  if (style && style->color) {
    add(texts.pick("颜色", "Color"));
  }
  // A task's summary leaves the reminder out even if its style holds one, in line with the
  // reminder switch being hidden for tasks.
  if (!isTask && style && style->reminder.value_or(false)) {
    add(texts.pick("提醒", "Reminder"));
  }
  m_section->setSummary(qs(summary));

  // Hiding a row changes only what is offered; the value in the style stays, and the switch is
  // still kept up to date below.
  m_reminder->setVisible(!isTask && !hasParent);
  m_reminder->setValue(style ? style->reminder.value_or(false) : false);
  m_reminderGap->setVisible(!isTask);
  static_cast<ColorSquare*>(m_colorSquare)->setColor(style ? style->color : std::nullopt);
  m_banner->setVisible(!hasParent);
  m_bannerGap->setVisible(true);
  m_banner->setChecked(style ? style->showInBanner.value_or(false) : false);
}

}  // namespace qm::pages
