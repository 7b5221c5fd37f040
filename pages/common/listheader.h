#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/daytaskrows.h"
#include "model/datetime.h"
#include "model/subscription.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class BusyIndicator;

// What a list footer counts.
enum class ListHeaderKind { task, plan, progress };

// The footer of a list, a centred column: the title ("3 Task"), for a task list with a date the
// generation line (the link that generates today's tasks or previews a future day's, a small
// progress ring while that runs, or "No tasks generated" after a run that made none), and for
// any date the next-day button, which asks before it shows the next calendar day. Under the title
// an empty list says what to do next in one line (the hint); today's task list says there when
// the day's tasks come while the day start time has not passed.
class ListHeader final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    ListHeaderKind kind = ListHeaderKind::task;
    std::string title;
    std::optional<model::DateTime> date;
    // Asks whether to show another day (confirmViewDateTasks).
    std::function<void(const model::DateTime&)> askViewDate;
    // Room kept free below the column (the floating add-task bar).
    int bottomRoom = 0;
  };

  ListHeader(PageContext context, state::ProviderContainer& container, Input input,
             QWidget* parent = nullptr);

  void setTitle(const std::string& title);
  // The line under the title; "" hides it.
  void setHint(const std::string& hint);
  // The hint of a task list that is empty, "" when it is not; today's line about the day start
  // takes its place while it shows.
  void setEmptyHint(const std::string& hint);
  // Shows another day: the generation line follows it. False when the footer would need other
  // parts (a date where there was none, or none where there was one); it is then left as it is.
  bool showDate(const std::optional<model::DateTime>& date);
  engine::GenerationLine generationLine() const { return m_line; }

  QLabel* titleLabel() const { return m_title; }
  // The link, shown for generateToday and viewPlanned.
  QPushButton* generationLink() const { return m_link; }
  QLabel* generationText() const { return m_noTasks; }
  QLabel* hintLabel() const { return m_hint; }
  QToolButton* nextDayButton() const { return m_nextDay; }

  // The link and the button, for the keyboard and for tests.
  void runGeneration();
  void askNextDay();

 signals:
  // The footer wants another height (a line came or went, or its hint wraps anew at another
  // width): a list that holds the footer as a row's widget lays the row out again.
  void heightChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  void listen();
  void refresh();
  void updateGenerationLine();
  // Tells the list when the height the footer wants has changed.
  void tellHeight();

  PageContext m_context;
  state::ProviderContainer& m_container;
  Input m_input;
  std::optional<std::string> m_zone;
  bool m_notGenerated = false;
  bool m_potentialEmpty = false;
  bool m_generating = false;
  bool m_noPlans = false;
  // The count of the generator's last run for this date, kept once the run has ended: the
  // generator hands it out once.
  std::optional<std::int64_t> m_lastCount;
  engine::GenerationLine m_line = engine::GenerationLine::none;
  std::string m_emptyHint;
  // The height last asked for, told again only when it changes.
  int m_wantedHeight = -1;

  QLabel* m_title;
  QLabel* m_hint;
  QStackedWidget* m_generation = nullptr;
  QPushButton* m_link = nullptr;
  QLabel* m_noTasks = nullptr;
  BusyIndicator* m_busy = nullptr;
  QToolButton* m_nextDay = nullptr;
  model::Subscription m_notGeneratedSub;
  model::Subscription m_potentialSub;
  model::Subscription m_generatorSub;
  model::Subscription m_plansSub;
};

}  // namespace qm::pages
