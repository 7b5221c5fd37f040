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
  showInterval();
  m_picker = new DayOfPeriodPicker(this->context(), this->names(),
                                   DayOfPeriodPicker::Input{.kind = CommonPickerMode::month,
                                                            .mode = m_view.mode,
                                                            .onMode = setting(m_view.mode),
                                                            .nth = m_view.nth,
                                                            .onNth = setting(m_view.nth),
                                                            .unit = m_view.unit,
                                                            .onUnit = setting(m_view.unit),
                                                            .month = std::nullopt,
                                                            .onMonth = {},
                                                            .day = m_view.day,
                                                            .onDay = setting(m_view.day)},
                                   this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

void MonthlyTriggerEditor::showInterval() {
  const bool fixed = m_view.mode == 2;
  QStringList texts = shortMonthTexts(names());
  std::reverse(texts.begin(), texts.end());
  texts << numberTexts(1, kLargestTriggerInterval);
  const int index =
      std::clamp(m_view.interval + kMonthItems - 1, 0, static_cast<int>(texts.size()) - 1);
  showIntervalWheel(fixed, texts, index, [this](int chosen) {
    m_view.interval = chosen - (kMonthItems - 1);
    writeView();
  });
  // A month named instead of a number of months has no unit word; a fixed day repeats monthly.
  const int interval = fixed ? 1 : m_view.interval;
  setUnitWord(interval >= 1 ? intervalUnitWord(context().texts, model::PeriodAttr::month, interval)
                            : QString());
}

void MonthlyTriggerEditor::writeView() {
  showInterval();
  write(monthlyRuleFromForm(m_view));
}

}  // namespace qm::pages
