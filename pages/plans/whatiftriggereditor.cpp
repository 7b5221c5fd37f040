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

model::TriggerModel whatIfRuleFromForm(const engine::WhatIfTriggerView& view) {
  const std::string span = std::to_string(view.count) + view.unit;
  if (view.direction == 1) {
    return model::TriggerModel::dependP(view.ifName, span);
  }
  if (view.direction == -1) {
    return model::TriggerModel::dependP(view.ifName, std::nullopt, span);
  }
  return model::TriggerModel::dependP(view.ifName);
}

WhatIfTriggerEditor::WhatIfTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::whatIf,
                        "whatIfTriggerEditor", parent),
      m_view(controller->whatIfView()) {
  const auto& texts = this->context().texts;
  m_condition =
      new LabeledTextField(LabeledTextField::Input{.text = m_view.ifName,
                                                   .label = texts.pick("条件", "Condition"),
                                                   .hint = texts.pick("标签", "Tags"),
                                                   .onChanged = setting(m_view.ifName)},
                           this);
  m_condition->setObjectName(QStringLiteral("whatIfConditionField"));
  column()->addWidget(m_condition);
  column()->addSpacing(ui::kGap16);
  m_picker = new DayOfPeriodPicker(this->context(), this->names(),
                                   DayOfPeriodPicker::Input{.kind = CommonPickerMode::whatIf,
                                                            .mode = m_view.direction,
                                                            .onMode = setting(m_view.direction),
                                                            .nth = m_view.count,
                                                            .onNth = setting(m_view.count),
                                                            .unit = m_view.unit,
                                                            .onUnit = setting(m_view.unit),
                                                            .month = std::nullopt,
                                                            .onMonth = {},
                                                            .day = std::nullopt,
                                                            .onDay = {}},
                                   this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

void WhatIfTriggerEditor::writeView() {
  write(whatIfRuleFromForm(m_view));
}

}  // namespace qm::pages
