#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "model/datetime.h"
#include "pages/common/listrow.h"
#include "pages/common/pagecontext.h"

class QToolButton;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

// The clock form: a time of day chosen with the clock picker. clockTime and
// enableUnspecifiedTime are carried for the owner; the row does not use them.
struct ClockTimeArgs {
  std::optional<model::DateTime> selectedTime;
  std::optional<model::DateTime> clockTime;
  std::function<void(std::optional<model::DateTime>)> onTimeSelected;
  bool enableUnspecifiedTime = false;
};

// The word form: a time word ("sunset", "dawn+30m") typed or chosen in the time-word dialog.
// A word meant as a clock time that is none ("24:00") shows, in the error colour, why.
struct WordTimeArgs {
  std::string timeWord;
  std::function<void(std::optional<std::string>)> onTimeWordSelected;
  bool enableUnspecifiedTime = false;
};

// The open form, before anything is chosen: the user switches between "clock" and "word".
struct OpenTimeArgs {
  std::function<void(std::optional<model::DateTime>)> onTimeSelected;
  std::function<void(std::optional<std::string>)> onTimeWordSelected;
  std::string mode = "clock";
};

using QmrTimePickerArgs = std::variant<ClockTimeArgs, WordTimeArgs, OpenTimeArgs>;

// The "Start Time" row. Choosing does not change the row: the owner stores the result and gives
// the row new arguments. Only the open form's mode is the row's own, kept across new arguments.
// "Now" is the current time in the settings' zone.
class StartTimeField final : public ListRow {
  Q_OBJECT

 public:
  StartTimeField(PageContext context, state::ProviderContainer& container, QmrTimePickerArgs args,
                 QWidget* parent = nullptr);

  // An open form keeps the mode it derives from the arguments it had (their mode when open,
  // "word" after the word form, "clock" after the clock form); the other forms take the new
  // arguments as they are.
  void setArgs(QmrTimePickerArgs args);
  const QmrTimePickerArgs& args() const { return m_args; }

  // The button at the row's end (clear, or the mode switch of the open form); hidden when the
  // form has none.
  QToolButton* endButton() const { return m_end; }
  // What a click does.
  void pick();

 private:
  void refresh();
  void pressEnd();
  model::DateTime now() const;
  void pickClock(const model::DateTime& base,
                 std::function<void(std::optional<model::DateTime>)> onTimeSelected);

  PageContext m_context;
  state::ProviderContainer& m_container;
  QmrTimePickerArgs m_args;
  QToolButton* m_end;
};

}  // namespace qm::pages
