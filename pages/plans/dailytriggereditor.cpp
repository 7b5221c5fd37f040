#include "pages/plans/dailytriggereditor.h"

#include <QVBoxLayout>
#include <string>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "model/datefunctions.h"
#include "pages/common/datefield.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {

model::TriggerModel dailyRuleFromForm(const engine::DailyTriggerView& view) {
  if (view.interval == 1) {
    return model::TriggerModel::dateRP(std::vector<std::string>{"day"});
  }
  std::optional<std::string> from;
  if (view.startDate) {
    from = model::dateKey(*view.startDate);
  }
  return model::TriggerModel::advancedRP(std::to_string(view.interval) + "day", from);
}

DailyTriggerEditor::DailyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                       std::shared_ptr<engine::TriggerEditController> controller,
                                       QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::daily,
                        "dailyTriggerEditor", parent),
      m_view(controller->dailyView()),
      m_fromDay(nullptr) {
  addIntervalRow();
  setIntervalWheel(numberTexts(1, kLargestTriggerInterval),
                   numberWheelIndex(m_view.interval, kLargestTriggerInterval - 1),
                   [this](int index) {
                     m_view.interval = index + 1;
                     writeView();
                   });
  setUnitWord(intervalUnitWord(this->context().texts, model::PeriodAttr::day, m_view.interval));
  m_fromDay = new DateField(this->context(),
                            DateField::Input{.date = m_view.startDate,
                                             .onChanged =
                                                 [this](std::optional<model::DateTime> date) {
                                                   m_view.startDate = date;
                                                   m_fromDay->setDate(date);
                                                   writeView();
                                                 },
                                             .clearable = true,
                                             .fromDayForm = true,
                                             .zone = std::nullopt},
                            this);
  column()->addWidget(m_fromDay);
}

void DailyTriggerEditor::writeView() {
  setUnitWord(intervalUnitWord(context().texts, model::PeriodAttr::day, m_view.interval));
  write(dailyRuleFromForm(m_view));
}

}  // namespace qm::pages
