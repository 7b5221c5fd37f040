#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "model/datetime.h"
#include "pages/common/pagecontext.h"

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class ListRow;

// Asks "Select Date" / "查看 <day key> 的任务？" and, on OK, chooses that day (the next load of
// the list scrolls once, then the day pages show the date, its time of day included). Cancel and
// dismissing change nothing.
void confirmViewDateTasks(const PageContext& context, state::ProviderContainer& container,
                          const model::DateTime& date);

// The day chooser in the bottom sheet: "Select Date", then Yesterday, Today and Tomorrow (the
// shown day's row highlighted with a check mark) and "Select other date", which opens the date
// picker. A choice chooses the day and closes the sheet; a cancelled picker leaves it open. Up
// and Down move the keyboard between the rows, Home and End to the first and the last.
class DaySelectorBar final : public QWidget {
  Q_OBJECT

 public:
  DaySelectorBar(PageContext context, state::ProviderContainer& container,
                 std::function<void()> closeSheet, QWidget* parent = nullptr);

  // The rows Yesterday, Today and Tomorrow, then the other-date row.
  const std::vector<ListRow*>& rows() const { return m_rows; }
  void pickOtherDate();
  // Gives the keyboard focus to the shown day's row, when one of the three is the shown day.
  void focusSelected();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PageContext m_context;
  state::ProviderContainer& m_container;
  std::function<void()> m_closeSheet;
  std::vector<ListRow*> m_rows;
  ListRow* m_selected = nullptr;
};

}  // namespace qm::pages
