#pragma once

#include <memory>

#include "engine/yearlytriggerview.h"
#include "model/triggermodel.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DayOfPeriodPicker;

// A fixed date of every year (dateRP every ["3-15"]), or the nth day or weekday from the start
// (on) or the end (last) of every N years (advancedRP every "Nyear", on or last "10day").
model::TriggerModel yearlyRuleFromForm(const engine::YearlyTriggerView& view);

// The yearly trigger's form: the interval wheel and the day of the year.
class YearlyTriggerEditor final : public TriggerEditorBase {
  Q_OBJECT

 public:
  YearlyTriggerEditor(PageContext context, model::DateLocaleNames names,
                      std::shared_ptr<engine::TriggerEditController> controller,
                      QWidget* parent = nullptr);

  const engine::YearlyTriggerView& view() const { return m_view; }
  DayOfPeriodPicker* dayPicker() const { return m_picker; }

 private:
  // The interval wheel of the mode, and its word.
  void showInterval();
  void writeView() override;

  engine::YearlyTriggerView m_view;
  DayOfPeriodPicker* m_picker = nullptr;
};

}  // namespace qm::pages
