#pragma once

#include <memory>

#include "engine/dailytriggerview.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DateField;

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
  void redraw() override;

  engine::DailyTriggerView m_view;
  DateField* m_fromDay;
};

}  // namespace qm::pages
