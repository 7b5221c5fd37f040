#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/color.h"
#include "model/stylemodel.h"
#include "model/subscription.h"
#include "pages/common/editoritem.h"
#include "pages/common/pagecontext.h"

class QLineEdit;

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class ExpandableSection;
class ListRow;
class ReminderSwitch;
class SwitchRow;

// One style field set on a style: without a style, a new one holding only that field (a colour
// or separator of none leaves no style at all); with one, a copy with that field replaced, so
// clearing the last field leaves a style whose every field is absent.
std::optional<model::StyleModel> styleWithReminder(const std::optional<model::StyleModel>& style,
                                                   bool reminder);
std::optional<model::StyleModel> styleWithShowInBanner(
    const std::optional<model::StyleModel>& style, bool showInBanner);
std::optional<model::StyleModel> styleWithColor(const std::optional<model::StyleModel>& style,
                                                const std::optional<model::Color>& color);
std::optional<model::StyleModel> styleWithSeparator(const std::optional<model::StyleModel>& style,
                                                    const std::optional<std::string>& separator);
// The time taken, set on the style or on a new one holding only it.
std::optional<model::StyleModel> styleWithTimeTaken(const std::optional<model::StyleModel>& style,
                                                    model::Duration timeTaken);

class DurationField;

// The "Duration" row of an item's time taken: it shows the style's time taken (zero without
// one) once, and a picked duration goes to the item's style. The owner shows later changes.
DurationField* makeTimeTakenField(PageContext context, const EditorItem& item,
                                  QWidget* parent = nullptr);

// What the colour picker answers for "no colour": transparent, so no real choice equals it.
inline constexpr model::Color kNoColorMarker{0x00345678U};

// The primary swatches of the Material Design palette in their published order, red and pink
// first.
const std::vector<model::Color>& paletteColors();

// The "Select color" dialog: one circle per palette colour, the current one ringed, and last a
// circle that removes the colour (answering kNoColorMarker). A tap closes it with that colour;
// closing it otherwise calls nothing.
void showColorPicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                     const std::optional<model::Color>& current,
                     std::function<void(model::Color)> onPicked);

// A circle of the colour picker: a palette colour, or the no-colour circle with a cross. The
// arrow keys move the focus between the circles of its parent (Up and Down by a row of
// circlesPerRow), Enter and Space choose the focused one.
class ColorCircle final : public QAbstractButton {
  Q_OBJECT

 public:
  ColorCircle(std::optional<model::Color> color, bool selected, QWidget* parent = nullptr);

  const std::optional<model::Color>& color() const { return m_color; }
  bool isCurrent() const { return m_selected; }
  QSize sizeHint() const override;
  void setCirclesPerRow(int count) { m_perRow = count; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::optional<model::Color> m_color;
  bool m_selected;
  int m_perRow = 1;
};

// The style's separator as typed: a titled row with an outlined one-line field. The field starts
// with the style's separator once; every change of it sets the separator (none when emptied).
class SeparatorField final : public QWidget {
  Q_OBJECT

 public:
  SeparatorField(const services::AppLocalizations& texts, EditorItem item,
                 QWidget* parent = nullptr);

  QLineEdit* field() const { return m_field; }

 private:
  EditorItem m_item;
  QLineEdit* m_field;
};

// The section of reminder, colour, banner and separator of a plan or real task. Collapsed at
// first; the summary lists the separator, "Color" and "Reminder" when set. It redraws from the
// controller whenever the controller notifies and keeps no style of its own.
class StyleSection final : public QWidget {
  Q_OBJECT

 public:
  StyleSection(PageContext context, EditorItem item, QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  // What a click on the colour row does.
  void pickColor();
  // The colour the row's square is filled with.
  std::optional<model::Color> shownColor() const;

 private:
  void refresh();

  PageContext m_context;
  EditorItem m_item;
  ExpandableSection* m_section;
  ReminderSwitch* m_reminder;
  QWidget* m_reminderGap;
  ListRow* m_colorRow;
  QWidget* m_colorSquare;
  QWidget* m_bannerGap;
  SwitchRow* m_banner;
  SeparatorField* m_separator;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
