#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/datetime.h"
#include "pages/common/listrow.h"
#include "pages/common/pagecontext.h"

class QToolButton;

namespace qm::pages {

// The date row of the task editors and of the plan's "From Day". It shows the date's day key
// ("Select Date" without one; the "From Day" form shows nothing then). Without onChanged it
// only shows the date. With it, a click opens the date picker (2020 to 2050) and the picked day
// goes to onChanged at the time of day the date had in the item's zone (midnight without a
// date); a clearable row with a date has a clear button that gives none.
class DateField final : public ListRow {
  Q_OBJECT

 public:
  struct Input {
    std::optional<model::DateTime> date;
    std::function<void(std::optional<model::DateTime>)> onChanged;
    bool clearable = false;
    bool fromDayForm = false;
    // The item's own zone (a task's time zone); none for local time.
    std::optional<std::string> zone;
  };

  DateField(PageContext context, Input input, QWidget* parent = nullptr);

  // The owner's new date (after it stored a pick).
  void setDate(const std::optional<model::DateTime>& date);
  const std::optional<model::DateTime>& date() const { return m_input.date; }
  QToolButton* clearButton() const { return m_clear; }
  // What a click does.
  void pick();

 private:
  void refresh();

  PageContext m_context;
  Input m_input;
  QToolButton* m_clear;
};

}  // namespace qm::pages
