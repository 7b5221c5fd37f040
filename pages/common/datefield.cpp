/*
 * Shows an optional date in a list row and offers changes to it through a picker or a clear
 * button. Neither of them alters the stored date: the new value goes to onChanged, and the row
 * shows it once the owner calls setDate. The constructor and setDate both end in refresh, which
 * derives the subtitle and the clear button from the stored input.
 */
#include "pages/common/datefield.h"

#include <QPointer>
#include <QToolButton>
#include <utility>

#include "model/datefunctions.h"
#include "pages/common/pickabledates.h"
#include "pages/common/pickerdialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {

// The base row is initialised before the members, so it can still read input.fromDayForm; m_input
// takes the input over by move only afterwards.
DateField::DateField(PageContext context, Input input, QWidget* parent)
    : ListRow(input.fromDayForm ? std::nullopt : std::optional<Icon>(Icon::event),
              qs(input.fromDayForm ? context.texts.pick("起始日期", "From Day")
                                   : context.texts.pick("日期", "Date")),
              input.fromDayForm ? "fromDayField" : "dateField", parent),
      m_context(context),
      m_input(std::move(input)),
      m_clear(makeIconButton(Icon::clear, qs(context.texts.clear()), "dateFieldClear", "",
                             ui::kBarIconSize, nullptr)) {
  addTrailing(m_clear);
  connect(m_clear, &QToolButton::clicked, this, [this] {
    runGuarded("Clearing a date", [&] {
      if (m_input.onChanged) {
        m_input.onChanged(std::nullopt);
      }
    });
  });
  // Decided once, at construction: without a callback the row gets no click action.
  if (m_input.onChanged) {
    setAction([this] { pick(); });
  }
  refresh();
}

void DateField::setDate(const std::optional<model::DateTime>& date) {
  m_input.date = date;
  refresh();
}

void DateField::refresh() {
  const auto& texts = m_context.texts;
  if (m_input.date) {
    setSubtitle(qs(model::dateKey(*m_input.date)));
  } else if (m_input.fromDayForm) {
    setSubtitle(std::nullopt);
  } else {
    setSubtitle(qs(texts.pick("选择日期", "Select Date")));
  }
  // Needs all three conditions, and is worked out again on each refresh, so setDate with none
  // hides the button.
  m_clear->setVisible(m_input.clearable && m_input.date.has_value() &&
                      static_cast<bool>(m_input.onChanged));
}

void DateField::pick() {
  // Public, so it can be called on a display-only row too.
  if (!m_input.onChanged) {
    return;
  }
  releaseTextFocus();
  // The row may be destroyed while the picker is open; the QPointer then turns null and the pick
  // is dropped.
  QPointer<DateField> self(this);
  const model::DateTime initial = m_input.date.value_or(model::DateTime::nowLocal());
  showDatePicker(m_context.dialogs, m_context.texts, initial, firstPickableDate(),
                 lastPickableDate(), [self](int year, int month, int day) {
                   if (!self || !self->m_input.onChanged) {
                     return;
                   }
                   const auto& zone = self->m_input.zone;
                   // Passes the stored date, not initial: a missing date must arrive as none
                   // rather than as the current time, and a setDate made while the picker was open
                   // counts. The zone is only viewed, so the row's string must last through the
                   // movedToDay call.
                   self->m_input.onChanged(
                       movedToDay(self->m_input.date, year, month, day,
                                  zone ? std::optional<std::string_view>(*zone) : std::nullopt));
                 });
}

}  // namespace qm::pages
