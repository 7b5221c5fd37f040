#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "model/enums.h"
#include "model/taskpgrlogmodel.h"
#include "pages/common/routepaths.h"

class QKeyEvent;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace qm::pages {
struct RouteContext;
}
namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class ListRow;
class PageHeader;

// One entry of the change log: the reason's icon in the primary colour, the entry's text, and
// the reason again below it.
class ProgressLogTile final : public QWidget {
  Q_OBJECT

 public:
  ProgressLogTile(const services::AppLocalizations& texts, const model::TaskPgrLogModel& entry,
                  model::ProgressDebtMode mode, const std::optional<std::string>& unit,
                  QWidget* parent = nullptr);

  ListRow* row() const { return m_row; }

 private:
  ListRow* m_row;
};

// "/progress/:progressId/logs": every entry of the account that moves the mode's balance, newest
// first, read each time the page is made; "No change logs" when there is none.
class ProgressLogsPage final : public QWidget {
  Q_OBJECT

 public:
  ProgressLogsPage(RouteContext& context, routes::ProgressLogsArguments arguments,
                   QWidget* parent = nullptr);

  QLabel* messageLabel() const { return m_message; }
  // The tiles shown, none while a message is shown.
  int tileCount() const;
  std::vector<ProgressLogTile*> tiles() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PageHeader* m_header;
  bool m_isRoot;
  QLabel* m_message;
  QWidget* m_list;
};

}  // namespace qm::pages
