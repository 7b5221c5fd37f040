#pragma once

#include <memory>

#include "engine/monthlytriggerview.h"
#include "model/triggermodel.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DayOfPeriodPicker;

// A fixed day of every month (dateRP every ["15"]), or the nth day or weekday from the start
// (on) or the end (last) of every N months or of one named month of every year (advancedRP
// every "2month" or "Mar", on or last "2Mon").
model::TriggerModel monthlyRuleFromForm(const engine::MonthlyTriggerView& view);

// The monthly trigger's form: a wheel of the months of the year (December first) above the
// numbers of months, and the day of the month.
class MonthlyTriggerEditor final : public TriggerEditorBase {
  Q_OBJECT

 public:
  MonthlyTriggerEditor(PageContext context, model::DateLocaleNames names,
                       std::shared_ptr<engine::TriggerEditController> controller,
                       QWidget* parent = nullptr);

  const engine::MonthlyTriggerView& view() const { return m_view; }
  DayOfPeriodPicker* dayPicker() const { return m_picker; }

 private:
  // The interval wheel of the mode, and its word.
  void showInterval();
  void writeView() override;

  engine::MonthlyTriggerView m_view;
  DayOfPeriodPicker* m_picker = nullptr;
};

}  // namespace qm::pages
