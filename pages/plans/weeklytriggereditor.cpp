#include "pages/plans/weeklytriggereditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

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

constexpr int kSunday = 6;

}  // namespace

std::optional<model::TriggerModel> weeklyRuleFromForm(const engine::WeeklyTriggerView& view) {
  std::vector<std::string> days;
  for (std::size_t i = 0; i < view.days.size(); ++i) {
    if (view.days[i]) {
      days.emplace_back(model::weekdayShortNames[i]);
    }
  }
  if (days.empty()) {
    return std::nullopt;
  }
  if (view.interval == 1) {
    return model::TriggerModel::dateRP(std::move(days));
  }
  return model::TriggerModel::advancedRP(std::to_string(view.interval) + "week", std::nullopt,
                                         days.front());
}

WeeklyTriggerEditor::WeeklyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::weekly,
                        "weeklyTriggerEditor", parent),
      m_view(controller->weeklyView()) {
  addIntervalRow();
  setIntervalWheel(numberTexts(1, kLargestTriggerInterval),
                   numberWheelIndex(m_view.interval, kLargestTriggerInterval - 1),
                   [this](int index) { setInterval(index + 1); });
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
    const int weekday = (kSunday + step) % 7;
    auto* chip =
        makeButton(labels.at(weekday), "chip",
                   "weeklyDayChip" + std::string(model::weekdayShortNames[weekday]), chips);
    chip->setCheckable(true);
    chip->setChecked(m_view.days[static_cast<std::size_t>(weekday)]);
    chip->setAccessibleName(fullNames.at(weekday));
    chip->setToolTip(fullNames.at(weekday));
    connect(chip, &QPushButton::clicked, this, [this, weekday](bool checked) {
      runGuarded("Choosing a weekday", [&] { toggle(weekday, checked); });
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

void WeeklyTriggerEditor::toggle(int weekday, bool on) {
  if (m_view.interval != 1) {
    // A longer interval fires on one weekday only.
    m_view.days.fill(false);
  }
  m_view.days[static_cast<std::size_t>(weekday)] = on;
  writeView();
}

void WeeklyTriggerEditor::setInterval(int interval) {
  if (m_view.interval == 1 && interval != 1) {
    bool kept = false;
    for (bool& day : m_view.days) {
      day = day && !kept;
      kept = kept || day;
    }
  }
  m_view.interval = interval;
  writeView();
}

void WeeklyTriggerEditor::writeView() {
  for (std::size_t i = 0; i < m_chips.size(); ++i) {
    m_chips[i]->setChecked(m_view.days[i]);
  }
  setUnitWord(intervalUnitWord(context().texts, model::PeriodAttr::week, m_view.interval));
  if (auto rule = weeklyRuleFromForm(m_view)) {
    write(std::move(*rule));
  }
}

}  // namespace qm::pages
