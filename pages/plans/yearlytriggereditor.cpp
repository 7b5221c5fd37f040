#include "pages/plans/yearlytriggereditor.h"

#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "pages/common/wheelpicker.h"
#include "pages/plans/dayofperiodpicker.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {

model::TriggerModel yearlyRuleFromForm(const engine::YearlyTriggerView& view) {
  if (view.mode == 2) {
    return model::TriggerModel::dateRP(std::vector<std::string>{
        std::to_string(view.month + 1) + "-" + std::to_string(view.day + 1)});
  }
  const std::string every = std::to_string(view.interval) + "year";
  const std::string nth = std::to_string(view.nth) + view.unit;
  if (view.mode == -1) {
    return model::TriggerModel::advancedRP(every, std::nullopt, std::nullopt, nth);
  }
  return model::TriggerModel::advancedRP(every, std::nullopt, nth);
}

YearlyTriggerEditor::YearlyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::yearly,
                        "yearlyTriggerEditor", parent),
      m_view(controller->yearlyView()) {
  addIntervalRow();
  showInterval();
  m_picker = new DayOfPeriodPicker(this->context(), this->names(),
                                   DayOfPeriodPicker::Input{.kind = CommonPickerMode::year,
                                                            .mode = m_view.mode,
                                                            .onMode = setting(m_view.mode),
                                                            .nth = m_view.nth,
                                                            .onNth = setting(m_view.nth),
                                                            .unit = m_view.unit,
                                                            .onUnit = setting(m_view.unit),
                                                            .month = m_view.month,
                                                            .onMonth = setting(m_view.month),
                                                            .day = m_view.day,
                                                            .onDay = setting(m_view.day)},
                                   this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

void YearlyTriggerEditor::showInterval() {
  const bool fixed = m_view.mode == 2;
  showIntervalWheel(fixed, numberTexts(1, kLargestTriggerInterval),
                    numberWheelIndex(m_view.interval, 0), [this](int index) {
                      m_view.interval = index + 1;
                      writeView();
                    });
  // A fixed date repeats every year.
  setUnitWord(
      intervalUnitWord(context().texts, model::PeriodAttr::year, fixed ? 1 : m_view.interval));
}

void YearlyTriggerEditor::writeView() {
  showInterval();
  write(yearlyRuleFromForm(m_view));
}

}  // namespace qm::pages
