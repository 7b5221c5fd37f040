#pragma once

#include <memory>

#include "engine/monthlytriggerview.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DayOfPeriodPicker;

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
  void redraw() override;

  engine::MonthlyTriggerView m_view;
  DayOfPeriodPicker* m_picker = nullptr;
};

}  // namespace qm::pages
