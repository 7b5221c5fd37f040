/*
 * Declares an editor that keeps its form as one view value, replaced as a whole on each change,
 * beside the two widgets that edit it.
 */
#pragma once

#include <memory>

#include "engine/whatiftriggerview.h"
#include "pages/plans/triggereditorbase.h"

namespace qm::pages {

class DayOfPeriodPicker;
class LabeledTextField;

// The what-if trigger's form: the condition, typed, and when to fire around it.
class WhatIfTriggerEditor final : public TriggerEditorBase {
  Q_OBJECT

 public:
  WhatIfTriggerEditor(PageContext context, model::DateLocaleNames names,
                      std::shared_ptr<engine::TriggerEditController> controller,
                      QWidget* parent = nullptr);

  const engine::WhatIfTriggerView& view() const { return m_view; }
  LabeledTextField* conditionField() const { return m_condition; }
  DayOfPeriodPicker* spanPicker() const { return m_picker; }

 private:
  void redraw() override;

  // Read from the controller at construction; later changes go from here to the controller, not
  // back.
  engine::WhatIfTriggerView m_view;
  LabeledTextField* m_condition = nullptr;
  DayOfPeriodPicker* m_picker = nullptr;
};

}  // namespace qm::pages
