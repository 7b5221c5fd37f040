#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/progressaccounts.h"
#include "model/enums.h"
#include "model/subscription.h"
#include "model/taskpgrlogmodel.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QVBoxLayout;

namespace qm::engine {
class ProgressEditController;
}

namespace qm::pages {

class ListRow;

// One entry in the summary: the reason's icon and its text, wrapping.
class ProgressLogLine final : public QWidget {
  Q_OBJECT

 public:
  ProgressLogLine(const services::AppLocalizations& texts, const model::TaskPgrLogModel& entry,
                  model::ProgressDebtMode mode, const std::optional<std::string>& unit,
                  QWidget* parent = nullptr);

  QLabel* textLabel() const { return m_text; }

 private:
  QLabel* m_text;
};

// The account editor's card of recent changes: the link to the change log, today's initial
// balance and today's change in the draft's mode, and today's entries and the three before them.
// The entries are read once, when the section is made; the figures and the entries shown follow
// the draft (its mode included) on every change. Nothing is shown when the entries cannot be read.
class ProgressSummarySection final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    // Where the entries are read from; none shows nothing.
    std::optional<engine::ProgressOperations> progress;
    engine::ProgressEditController* controller = nullptr;
    // The settings' zone; none or empty for the local one.
    std::optional<std::string> timeZone;
    // Pushes the change log's location.
    std::function<void(const std::string& location)> openLogs;
  };

  ProgressSummarySection(PageContext context, Input input, QWidget* parent = nullptr);

  bool hasEntries() const { return m_loaded.has_value(); }
  ListRow* header() const { return m_header; }
  QLabel* initialValue() const { return m_initial; }
  QLabel* changeValue() const { return m_change; }
  QWidget* divider() const { return m_divider; }
  std::vector<ProgressLogLine*> lines() const;
  // The change log's location for the draft as it is now.
  std::string logsLocation() const;

  // The figures and lines anew from the draft.
  void refresh();

 private:
  PageContext m_context;
  Input m_input;
  std::optional<std::vector<model::TaskPgrLogModel>> m_loaded;
  ListRow* m_header;
  QLabel* m_initial;
  QLabel* m_change;
  QWidget* m_divider;
  QWidget* m_linesBox;
  QVBoxLayout* m_lines;
  model::Subscription m_listening;
};

}  // namespace qm::pages
