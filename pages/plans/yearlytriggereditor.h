#pragma once

#include <memory>

#include "engine/yearlytriggerview.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DayOfPeriodPicker;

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
  void redraw() override;

  engine::YearlyTriggerView m_view;
  DayOfPeriodPicker* m_picker = nullptr;
};

}  // namespace qm::pages
