/*
 * Builds the yearly form from an interval row and a picker for mode, nth, unit, month and day.
 * Changes go through change(), whose redraw() comes back to showInterval(), because the picker's
 * mode decides whether the interval can be chosen at all. The picker itself is made once and not
 * updated from the view afterwards.
 */
#include "pages/plans/yearlytriggereditor.h"

#include <QVBoxLayout>
#include <string>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "pages/common/wheelpicker.h"
#include "pages/plans/dayofperiodpicker.h"
#include "pages/plans/triggermetrics.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {

YearlyTriggerEditor::YearlyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                         std::shared_ptr<engine::TriggerEditController> controller,
                                         QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::yearly,
                        "yearlyTriggerEditor", parent),
      m_view(controller->yearlyView()) {
  addIntervalRow();
  // Needs the row made just above; this first call builds the wheel in either mode.
  showInterval();
  m_picker = new DayOfPeriodPicker(
      this->context(), this->names(),
      DayOfPeriodPicker::Input{
          .kind = CommonPickerMode::year,
          .mode = m_view.mode,
          .onMode = [this](int mode) { change(m_view, m_view.withMode(mode)); },
          .nth = m_view.nth,
          .onNth = [this](int nth) { change(m_view, m_view.withNth(nth)); },
          .unit = m_view.unit,
          .onUnit = [this](const std::string& unit) { change(m_view, m_view.withUnit(unit)); },
          .month = m_view.month,
          .onMonth = [this](int month) { change(m_view, m_view.withMonth(month)); },
          .day = m_view.day,
          .onDay = [this](int day) { change(m_view, m_view.withDay(day)); }},
      this);
  column()->addWidget(m_picker);
  column()->addSpacing(ui::kTriggerEndGap);
}

// Called at construction and after each change. The wheel is made again only when the mode enters
// or leaves 2; it then starts from the view's interval at that moment, so 3 gives position 2, and
// a value outside 1 to 99 gives position 0.
void YearlyTriggerEditor::showInterval() {
  // Mode 2 is the fixed date. change() stores the new view before it redraws, so this already sees
  // the mode just picked.
  const bool fixed = m_view.mode == 2;
  showIntervalWheel(fixed, numberTexts(1, kLargestTriggerInterval),
                    numberWheelIndex(m_view.interval, 0),
                    [this](int index) { change(m_view, m_view.withInterval(index + 1)); });
  // A fixed date repeats every year.
  setUnitWord(
      intervalUnitWord(context().texts, model::PeriodAttr::year, fixed ? 1 : m_view.interval));
}

void YearlyTriggerEditor::redraw() {
  showInterval();
}

}  // namespace qm::pages
