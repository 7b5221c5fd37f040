#pragma once

#include <memory>

#include "engine/dailytriggerview.h"
#include "model/triggermodel.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DateField;

// Every day, or every N days from a start day: dateRP every ["day"] for an interval of 1 (the
// start day is dropped), else advancedRP every "Nday" from the start day when there is one.
model::TriggerModel dailyRuleFromForm(const engine::DailyTriggerView& view);

// The daily trigger's form: the interval wheel and the clearable "From Day" field.
class DailyTriggerEditor final : public TriggerEditorBase {
  Q_OBJECT

 public:
  DailyTriggerEditor(PageContext context, model::DateLocaleNames names,
                     std::shared_ptr<engine::TriggerEditController> controller,
                     QWidget* parent = nullptr);

  const engine::DailyTriggerView& view() const { return m_view; }
  DateField* fromDayField() const { return m_fromDay; }

 private:
  void writeView() override;

  engine::DailyTriggerView m_view;
  DateField* m_fromDay;
};

}  // namespace qm::pages
