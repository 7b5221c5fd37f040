/*
 * Builds the what-if form from a text field and a picker for direction, count and unit, both
 * starting from the view read from the controller. Each callback derives a new view from the
 * current one and passes it to change(), which applies it to the controller and renews the
 * description. There is no interval row, so the base's wheel and unit label stay null here.
 */
#include "pages/plans/whatiftriggereditor.h"

#include <QVBoxLayout>
#include <string>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "pages/plans/dayofperiodpicker.h"
#include "pages/plans/labeledtextfield.h"
#include "pages/plans/triggermetrics.h"
#include "services/applocalizations.h"

namespace qm::pages {

WhatIfTriggerEditor::WhatIfTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::whatIf,
                        "whatIfTriggerEditor", parent),
      m_view(controller->whatIfView()) {
  const auto& texts = this->context().texts;
  // Each text the field reports makes a new view, so the description follows the condition without
  // waiting for Save.
  m_condition = new LabeledTextField(
      LabeledTextField::Input{
          .text = m_view.ifName,
          .label = texts.pick("条件", "Condition"),
          .hint = texts.pick("标签", "Tags"),
          .onChanged =
              [this](const std::string& text) { change(m_view, m_view.withIfName(text)); }},
      this);
  m_condition->setObjectName(QStringLiteral("whatIfConditionField"));
  column()->addWidget(m_condition);
  column()->addSpacing(ui::kGap16);
  // This form has no month or day, so both are left without a value and without a callback.
  // Designated initializers have to follow the order in which Input declares its members.
  m_picker = new DayOfPeriodPicker(
      this->context(), this->names(),
      DayOfPeriodPicker::Input{
          .kind = CommonPickerMode::whatIf,
          .mode = m_view.direction,
          .onMode = [this](int direction) { change(m_view, m_view.withDirection(direction)); },
          .nth = m_view.count,
          .onNth = [this](int count) { change(m_view, m_view.withCount(count)); },
          .unit = m_view.unit,
          .onUnit = [this](const std::string& unit) { change(m_view, m_view.withUnit(unit)); },
          .month = std::nullopt,
          .onMonth = {},
          .day = std::nullopt,
          .onDay = {}},
      this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

// The base declares redraw() pure virtual and change() calls it each time, so it must exist even
// with nothing to do.
void WhatIfTriggerEditor::redraw() {
  // The condition field and the span's wheels hold what they show.
}

}  // namespace qm::pages
