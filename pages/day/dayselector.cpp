/*
 * Builds the day chooser and asks the question that comes before stepping to another day. Every
 * path ends in engine::chooseDay, which writes to the shared ProviderContainer; nothing here
 * redraws a day page directly. The bar works out its rows once, in the constructor, from the
 * current time, the chosen date and the settings zone, so a new bar is needed to show later
 * values. The answers of the dialog and the picker arrive through callbacks, which carry their own
 * copies of what they need.
 */
#include "pages/day/dayselector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/dayselection.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/icons.h"
#include "pages/common/listrow.h"
#include "pages/common/pickabledates.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {

namespace {

std::optional<std::string> settingsZone(state::ProviderContainer& container) {
  return container.read(services::settingsProvider).timezone;
}

}  // namespace

void confirmViewDateTasks(const PageContext& context, state::ProviderContainer& container,
                          const model::DateTime& date) {
  const engine::ViewDateQuestion question = engine::viewDateQuestion(date, context.texts);
  MessageDialogRequest request{
      .objectName = "viewDateDialog",
      .title = question.title,
      .message = question.message,
      .buttons = {{question.cancel, "false", ButtonStyle::text, "viewDateCancel"},
                  {question.confirm, "true", ButtonStyle::strong, "viewDateConfirm"}},
      .defaultValue = std::string("true")};
  // The answer may come after this function has returned, so the callback keeps the container's
  // address and its own copy of the date. The container has to outlive the dialog.
  state::ProviderContainer* target = &container;
  context.dialogs.showMessage(request, [target, date](std::optional<std::string> answer) {
    // Both an empty answer and the cancel button's "false" fail this comparison, so only an
    // explicit "true" changes the day.
    if (answer == std::optional<std::string>("true")) {
      runGuarded("Choosing a day", [&] { engine::chooseDay(*target, date); });
    }
  });
}

DaySelectorBar::DaySelectorBar(PageContext context, state::ProviderContainer& container,
                               std::function<void()> closeSheet, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_container(container),
      m_closeSheet(std::move(closeSheet)) {
  setObjectName(QStringLiteral("daySelectorBar"));
  const services::AppLocalizations& texts = context.texts;
  const engine::DaySelectorTexts labels = engine::daySelectorTexts(texts);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ui::kGap8, 0, ui::kGap8, ui::kGap8);
  column->setSpacing(0);

  auto* heading = makeLabel(qs(labels.heading), TypeRole::title, "daySelectorHeading", this);
  heading->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap12);
  column->addWidget(heading);
  auto* divider = new QWidget(this);
  divider->setObjectName(QStringLiteral("daySelectorDivider"));
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  setStyleRole(divider, "divider");
  column->addWidget(divider);

  // The zone is read once, so that the current time and the rows built from it agree on where a
  // day begins.
  const std::optional<std::string> zone = settingsZone(container);
  const model::DateTime now = model::nowInZone(zone);
  const model::DateTime shown = container.read(engine::selectedDateProvider);
  // Object names are matched to the rows by position, so this array has to keep the order of
  // daySelectorRows and must not be shorter than its result.
  const char* names[] = {"daySelectorYesterday", "daySelectorToday", "daySelectorTomorrow"};
  const std::vector<engine::DaySelectorRow> choices =
      engine::daySelectorRows(now, shown, zone, texts);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const engine::DaySelectorRow& choice = choices[i];
    auto* row = new ListRow(std::nullopt, qs(choice.label), names[i], this);
    if (choice.selected) {
      setStyleRole(row->titleLabel(), "selected");
      auto* check = makeIconLabel(Icon::check, ui::kRowIconSize, "daySelectorCheck", row);
      setStyleRole(check, "selected");
      row->addTrailing(check);
      // Kept for focusSelected; it stays null when the shown day is none of the rows, for example
      // a date last week.
      m_selected = row;
    }
    // The action runs after the loop has ended and choices is gone, so it holds the date by value.
    const model::DateTime date = choice.date;
    row->setAction([this, date] {
      engine::chooseDay(m_container, date);
      // Closing comes last, because the sheet may take this bar with it; nothing of the bar is
      // used afterwards. An empty callback just leaves the sheet alone.
      if (m_closeSheet) {
        m_closeSheet();
      }
    });
    column->addWidget(row);
    m_rows.push_back(row);
  }
  auto* other = new ListRow(Icon::event, qs(labels.otherDate), "daySelectorOtherDate", this);
  other->setAction([this] { pickOtherDate(); });
  column->addWidget(other);
  // The order in m_rows is the order the arrow keys walk, so this row goes in last, as it does in
  // the column.
  m_rows.push_back(other);
}

void DaySelectorBar::focusSelected() {
  if (m_selected) {
    m_selected->setFocus(Qt::TabFocusReason);
  }
}

// Finds the focused row's index, or -1 when the focus is on no row, and turns the key into a
// target index. With four rows, Down on index 3 gives min(4, 3) = 3, so the ends do not wrap.
// Without a focused row, Up enters at 3 and Down at 0.
void DaySelectorBar::keyPressEvent(QKeyEvent* event) {
  const auto rows = static_cast<int>(m_rows.size());
  const auto focused = std::find(m_rows.begin(), m_rows.end(), QApplication::focusWidget());
  const int at = focused == m_rows.end() ? -1 : static_cast<int>(focused - m_rows.begin());
  int target = -1;
  // The keypad flag is masked out so that the keypad's arrows work too, while Ctrl+Up or
  // Shift+Home goes on to the base class.
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && rows > 0) {
    switch (event->key()) {
      case Qt::Key_Up:
        target = at < 0 ? rows - 1 : std::max(at - 1, 0);
        break;
      case Qt::Key_Down:
        target = at < 0 ? 0 : std::min(at + 1, rows - 1);
        break;
      case Qt::Key_Home:
        target = 0;
        break;
      case Qt::Key_End:
        target = rows - 1;
        break;
      default:
        break;
    }
  }
  // Still -1 here means an unhandled key, a modifier or no rows; the base class then gets the
  // event, so that a parent can use it.
  if (target < 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  m_rows[static_cast<std::size_t>(target)]->setFocus(Qt::TabFocusReason);
}

void DaySelectorBar::pickOtherDate() {
  QPointer<DaySelectorBar> self(this);
  // These copies let the callback work without the bar: a day picked after the sheet has gone is
  // still chosen, and just the closing is skipped.
  state::ProviderContainer* container = &m_container;
  std::function<void()> close = m_closeSheet;
  showDatePicker(m_context.dialogs, m_context.texts, container->read(engine::selectedDateProvider),
                 firstPickableDate(), lastPickableDate(),
                 [self, container, close](int year, int month, int day) {
                   runGuarded("Choosing another day", [&] {
                     // The zone is read when the day is picked, not when the picker opened, so the
                     // start of the day follows the settings of that moment.
                     engine::chooseDay(*container, engine::pickedDayStart(
                                                       year, month, day, settingsZone(*container)));
                     // The sheet may have gone while the picker was open.
                     if (self && close) {
                       close();
                     }
                   });
                 });
}

}  // namespace qm::pages
