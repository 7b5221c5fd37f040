/*
 * Edits one view value through an interval wheel and a day picker. A single interval number
 * carries two meanings: 1 and above is a count of months, 0 and below names a month. Each choice
 * derives a new view from m_view and passes it to change(); redraw() then fits the wheel and its
 * unit word to the view.
 */
#include "pages/plans/monthlytriggereditor.h"

#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "engine/triggereditcontroller.h"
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

MonthlyTriggerEditor::MonthlyTriggerEditor(
    PageContext context, model::DateLocaleNames names,
    std::shared_ptr<engine::TriggerEditController> controller, QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::monthly,
                        "monthlyTriggerEditor", parent),
      m_view(controller->monthlyView()) {
  addIntervalRow();
  showInterval();
  // The callbacks capture this and read m_view when they run, so a choice builds on the latest
  // view and not on the one the picker was made with.
  m_picker = new DayOfPeriodPicker(
      this->context(), this->names(),
      DayOfPeriodPicker::Input{
          .kind = CommonPickerMode::month,
          .mode = m_view.mode,
          .onMode = [this](int mode) { change(m_view, m_view.withMode(mode)); },
          .nth = m_view.nth,
          .onNth = [this](int nth) { change(m_view, m_view.withNth(nth)); },
          .unit = m_view.unit,
          .onUnit = [this](const std::string& unit) { change(m_view, m_view.withUnit(unit)); },
          .month = std::nullopt,
          .onMonth = {},
          .day = m_view.day,
          .onDay = [this](int day) { change(m_view, m_view.withDay(day)); }},
      this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

void MonthlyTriggerEditor::showInterval() {
  const bool fixed = m_view.mode == 2;
  QStringList texts = shortMonthTexts(names());
  std::reverse(texts.begin(), texts.end());
  texts << numberTexts(1, kLargestTriggerInterval);
  // Interval 1 gives 1 + 12 - 1 = 12, the item "1"; 0 gives 11, January; -4 gives 7, May. The
  // clamp limits only the position shown, and leaves the view's interval as it is.
  const int index =
      std::clamp(m_view.interval + kMonthItems - 1, 0, static_cast<int>(texts.size()) - 1);
  showIntervalWheel(fixed, texts, index, [this](int chosen) {
    // The inverse of the index above: item 12 gives 12 - 11 = 1 and item 0 gives -11. Both must
    // change together.
    change(m_view, m_view.withInterval(chosen - (kMonthItems - 1)));
  });
  // A month named instead of a number of months has no unit word; a fixed day repeats monthly.
  const int interval = fixed ? 1 : m_view.interval;
  setUnitWord(interval >= 1 ? intervalUnitWord(context().texts, model::PeriodAttr::month, interval)
                            : QString());
}

void MonthlyTriggerEditor::redraw() {
  showInterval();
}

}  // namespace qm::pages
