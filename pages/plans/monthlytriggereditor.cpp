#include "pages/plans/monthlytriggereditor.h"

#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "model/planvalidation.h"
#include "pages/common/wheelpicker.h"
#include "pages/plans/dayofperiodpicker.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {
namespace {

// The wheel's items before "1": the twelve months, December first, so January sits right
// above "1" and interval 0 (January) to -11 (December) read as positions 11 down to 0.
constexpr int kMonthItems = 12;

}  // namespace

model::TriggerModel monthlyRuleFromForm(const engine::MonthlyTriggerView& view) {
  if (view.mode == 2) {
    return model::TriggerModel::dateRP(std::vector<std::string>{std::to_string(view.day + 1)});
  }
  const std::string every = view.interval < 1
                                ? std::string(model::monthShortNames.at(static_cast<std::size_t>(
                                      std::clamp(-view.interval, 0, kMonthItems - 1))))
                                : std::to_string(view.interval) + "month";
  const std::string nth = std::to_string(view.nth) + view.unit;
  if (view.mode == -1) {
    return model::TriggerModel::advancedRP(every, std::nullopt, std::nullopt, nth);
  }
  return model::TriggerModel::advancedRP(every, std::nullopt, nth);
}

MonthlyTriggerEditor::MonthlyTriggerEditor(
    PageContext context, model::DateLocaleNames names,
    std::shared_ptr<engine::TriggerEditController> controller, QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::monthly,
                        "monthlyTriggerEditor", parent),
      m_view(controller->monthlyView()) {
  addIntervalRow();
  buildIntervalWheel();
  m_picker = new DayOfPeriodPicker(this->context(), this->names(),
                                   DayOfPeriodPicker::Input{.kind = CommonPickerMode::month,
                                                            .mode = m_view.mode,
                                                            .onMode =
                                                                [this](int mode) {
                                                                  m_view.mode = mode;
                                                                  buildIntervalWheel();
                                                                  writeView();
                                                                },
                                                            .nth = m_view.nth,
                                                            .onNth =
                                                                [this](int nth) {
                                                                  m_view.nth = nth;
                                                                  writeView();
                                                                },
                                                            .unit = m_view.unit,
                                                            .onUnit =
                                                                [this](const std::string& unit) {
                                                                  m_view.unit = unit;
                                                                  writeView();
                                                                },
                                                            .month = std::nullopt,
                                                            .onMonth = {},
                                                            .day = m_view.day,
                                                            .onDay =
                                                                [this](int day) {
                                                                  m_view.day = day;
                                                                  writeView();
                                                                }},
                                   this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

void MonthlyTriggerEditor::buildIntervalWheel() {
  const bool fixed = m_view.mode == 2;
  if (intervalWheel() && fixed == m_fixedWheel) {
    return;
  }
  m_fixedWheel = fixed;
  if (fixed) {
    // A fixed day of the month repeats every month: the wheel shows that and does nothing.
    setIntervalWheel(numberTexts(1, 1), 0, {});
  } else {
    QStringList texts = shortMonthTexts(names());
    std::reverse(texts.begin(), texts.end());
    texts << numberTexts(1, kLargestTriggerInterval);
    const int index =
        std::clamp(m_view.interval + kMonthItems - 1, 0, static_cast<int>(texts.size()) - 1);
    setIntervalWheel(texts, index, [this](int chosen) {
      m_view.interval = chosen - (kMonthItems - 1);
      writeView();
    });
  }
  setUnitWord(
      fixed || m_view.interval >= 1
          ? intervalUnitWord(context().texts, model::PeriodAttr::month, fixed ? 1 : m_view.interval)
          : QString());
}

void MonthlyTriggerEditor::writeView() {
  if (m_view.mode != 2) {
    setUnitWord(m_view.interval >= 1
                    ? intervalUnitWord(context().texts, model::PeriodAttr::month, m_view.interval)
                    : QString());
  }
  write(monthlyRuleFromForm(m_view));
}

}  // namespace qm::pages
