/*
 * Shows the weekly form as an interval wheel and seven checkable chips, and turns each click or
 * turn into a new view. The view is read from the controller once, in the constructor; from then
 * on changes run from a control through change() into the view, back to the chips by redraw() and
 * on to the controller. Chips are stored by weekday, Monday as 0, although they are laid out from
 * Sunday.
 */
#include "pages/plans/weeklytriggereditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "model/planvalidation.h"
#include "pages/common/flowlayout.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/widgets.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {
namespace {

// Sunday's position in the Monday-first lists and in the view's days.
constexpr int kSunday = 6;

}  // namespace

// The controller is passed to the base as a copy because the parameter is still needed to read the
// view. The names are moved away, so the body takes them from the base; this-> is needed there as
// the parameters hide the accessors of the same name.
WeeklyTriggerEditor::WeeklyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::weekly,
                        "weeklyTriggerEditor", parent),
      m_view(controller->weeklyView()) {
  addIntervalRow();
  // The wheel reports positions from 0, hence index + 1. An interval outside 1 to 99 puts it on
  // position 98, which reads 99.
  setIntervalWheel(numberTexts(1, kLargestTriggerInterval),
                   numberWheelIndex(m_view.interval, kLargestTriggerInterval - 1),
                   [this](int index) { change(m_view, m_view.withInterval(index + 1)); });
  setUnitWord(intervalUnitWord(this->context().texts, model::PeriodAttr::week, m_view.interval));

  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  auto* chips = new QWidget(this);
  chips->setObjectName(QStringLiteral("weeklyDayChips"));
  auto* flow = new FlowLayout(chips, ui::kWeekdayChipGap);
  const QStringList labels = shortestWeekdayTexts(this->names());
  const QStringList fullNames = fullWeekdayTexts(this->names());
  // Sunday first, then Monday to Saturday.
  for (int step = 0; step < 7; ++step) {
    // Step 0 gives 6, Sunday; step 1 gives 7 % 7 = 0, Monday; step 6 gives 12 % 7 = 5, Saturday.
    const int weekday = (kSunday + step) % 7;
    // The object name uses the English short name, so it stays the same in each language.
    auto* chip =
        makeButton(labels.at(weekday), "chip",
                   "weeklyDayChip" + std::string(model::weekdayShortNames[weekday]), chips);
    chip->setCheckable(true);
    chip->setChecked(m_view.days[static_cast<std::size_t>(weekday)]);
    chip->setAccessibleName(fullNames.at(weekday));
    chip->setToolTip(fullNames.at(weekday));
    // clicked comes only from the user's action, not from setChecked. With toggled instead,
    // redraw() would call back into change().
    connect(chip, &QPushButton::clicked, this, [this, weekday](bool checked) {
      runGuarded("Choosing a weekday",
                 [&] { change(m_view, m_view.withWeekday(weekday, checked)); });
    });
    flow->addWidget(chip);
    m_chips[static_cast<std::size_t>(weekday)] = chip;
  }
  row->addStretch(1);
  row->addWidget(chips);
  row->addStretch(1);
  column()->addLayout(row);
  column()->addSpacing(ui::kTriggerEndGap);
}

// Each chip is set again, also the one just clicked, because the view decides which days end up
// chosen. The wheel keeps its own position and needs no update; only its word may switch between
// singular and plural.
void WeeklyTriggerEditor::redraw() {
  for (std::size_t i = 0; i < m_chips.size(); ++i) {
    m_chips[i]->setChecked(m_view.days[i]);
  }
  setUnitWord(intervalUnitWord(context().texts, model::PeriodAttr::week, m_view.interval));
}

}  // namespace qm::pages
