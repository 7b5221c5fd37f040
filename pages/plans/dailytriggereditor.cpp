/*
 * Edits a daily trigger's interval and start date. Either field derives a new view from m_view and
 * passes both to change(), while redraw() writes the unit word and the date from m_view back into
 * the form.
 */
#include "pages/plans/dailytriggereditor.h"

#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "engine/triggereditcontroller.h"
#include "model/datetime.h"
#include "pages/common/datefield.h"
#include "pages/plans/triggerwheeltexts.h"

namespace qm::pages {

// The controller is copied to the base class, not moved, because m_view is read from it right
// afterwards.
DailyTriggerEditor::DailyTriggerEditor(PageContext context, model::DateLocaleNames names,
                                       std::shared_ptr<engine::TriggerEditController> controller,
                                       QWidget* parent)
    : TriggerEditorBase(context, std::move(names), controller, model::EasyTriggerPattern::daily,
                        "dailyTriggerEditor", parent),
      m_view(controller->dailyView()),
      m_fromDay(nullptr) {
  addIntervalRow();
  // Wheel indexes start at 0 and intervals at 1, so index 2 stands for an interval of 3, and the
  // last index is one less than the largest interval.
  setIntervalWheel(numberTexts(1, kLargestTriggerInterval),
                   numberWheelIndex(m_view.interval, kLargestTriggerInterval - 1),
                   [this](int index) {
                     change(m_view, m_view.withInterval(index + 1, model::DateTime::nowLocal()));
                   });
  setUnitWord(intervalUnitWord(this->context().texts, model::PeriodAttr::day, m_view.interval));
  // The field can be cleared, so the callback also passes on a missing date as it is.
  m_fromDay = new DateField(this->context(),
                            DateField::Input{.date = m_view.startDate,
                                             .onChanged =
                                                 [this](std::optional<model::DateTime> date) {
                                                   change(m_view, m_view.withStartDate(date));
                                                 },
                                             .clearable = true,
                                             .fromDayForm = true,
                                             .zone = std::nullopt},
                            this);
  column()->addWidget(m_fromDay);
}

// The unit word is made from the interval and has to follow it; the wheel is not moved here. This
// needs m_fromDay, so it must not run before the constructor has made the field.
void DailyTriggerEditor::redraw() {
  setUnitWord(intervalUnitWord(context().texts, model::PeriodAttr::day, m_view.interval));
  m_fromDay->setDate(m_view.startDate);
}

}  // namespace qm::pages
