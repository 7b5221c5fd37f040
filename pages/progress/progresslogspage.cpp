/*
 * Shows the change log of one progress account as a column of cards. The page reads the entries
 * once, in its constructor, and does not follow later changes. It builds both a message label and
 * a scrolling list, then hides the one it does not need: the message stays for a failure or an
 * empty log, the list for everything else. Each entry becomes a ProgressLogTile, which takes its
 * texts from the engine and its icon from the reason.
 */
#include "pages/progress/progresslogspage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "engine/progresslogs.h"
#include "pages/common/listrow.h"
#include "pages/common/pageheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/progressicons.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {

// ---- ProgressLogTile --------------------------------------------------------------------------

ProgressLogTile::ProgressLogTile(const services::AppLocalizations& texts,
                                 const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("progressLogTile"));
  // A card of its own: the page may show a background image behind the list.
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "plate");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The mode and the unit come from the page's arguments and not from the entry, so all tiles of a
  // page are worded with the same ones.
  m_row = new ListRow(progressicons::reasonIcon(entry.reason),
                      qs(engine::progressLogText(texts, entry, mode, unit)), "progressLogTileRow",
                      this);
  // Lets a long text grow downwards; the list cannot be scrolled sideways to read the rest.
  m_row->titleLabel()->setWordWrap(true);
  m_row->setSubtitle(qs(engine::progressLogReasonLabel(texts, entry.reason)));
  setStyleRole(m_row->iconLabel(), "selected");
  layout->addWidget(m_row);
}

// ---- ProgressLogsPage -------------------------------------------------------------------------

ProgressLogsPage::ProgressLogsPage(RouteContext& context, routes::ProgressLogsArguments arguments,
                                   QWidget* parent)
    : QWidget(parent), m_isRoot(context.isRoot) {
  setObjectName(QStringLiteral("progressLogsPage"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new PageHeader(context, texts.pick("变更日志", "Change Log"), this);
  column->addWidget(m_header);

  m_message = makeLabel(QString(), TypeRole::body, "progressLogsMessage", this);
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setWordWrap(true);
  putOnPlate(m_message);
  // As large as its text, so that its plate is.
  column->addWidget(m_message, 1, Qt::AlignCenter);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("progressLogsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Makes the list follow the viewport's width. Without it the list would keep its own size, and
  // with the horizontal bar off anything wider would be cut.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  m_list = new QWidget(scroll);
  m_list->setObjectName(QStringLiteral("progressLogsList"));
  auto* lines = new QVBoxLayout(m_list);
  lines->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap8);
  lines->setSpacing(ui::kGap8);
  // Called after the list has its layout, as QScrollArea requires. The scroll area owns the list
  // from here on.
  scroll->setWidget(m_list);
  column->addWidget(scroll, 1);

  std::vector<model::TaskPgrLogModel> entries;
  try {
    const engine::ProgressOperations accounts = PageServices(context.container).progress();
    // Without an account nothing is read. The entries stay empty and the page ends in the "No
    // change logs" message, not in an error.
    if (arguments.account) {
      entries = accounts.logs(*arguments.account, arguments.mode);
    }
  } catch (...) {
    // A failed read becomes the page's text. Returning here keeps the empty-log message below from
    // replacing it.
    m_message->setText(qs(failureText(texts, std::current_exception())));
    setStyleRole(m_message, "error");
    scroll->hide();
    return;
  }
  if (entries.empty()) {
    m_message->setText(qs(texts.pick("暂无变更记录", "No change logs")));
    scroll->hide();
    return;
  }
  for (const model::TaskPgrLogModel& entry : entries) {
    // The tiles must be direct children of m_list, since tiles() looks for them there and not
    // deeper.
    lines->addWidget(new ProgressLogTile(texts, entry, arguments.mode, arguments.unit, m_list));
  }
  // Takes up the spare height, so that a short log stays at the top and its cards are not
  // stretched.
  lines->addStretch(1);
  // The message and the scroll area have the same stretch, so a visible message would keep a share
  // of the height from the list.
  m_message->hide();
}

int ProgressLogsPage::tileCount() const {
  return static_cast<int>(tiles().size());
}

// Finds the tiles among the list's children instead of keeping a second record of them. They come
// in the order they were created, which is the order of the entries. After a failure or for an
// empty log the result is empty, so tileCount() gives 0.
std::vector<ProgressLogTile*> ProgressLogsPage::tiles() const {
  const QList<ProgressLogTile*> found =
      m_list->findChildren<ProgressLogTile*>(QString(), Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void ProgressLogsPage::keyPressEvent(QKeyEvent* event) {
  // A key that goBackOnEscape does not take goes on to the base class, so the usual handling still
  // applies to it.
  if (!goBackOnEscape(event, m_header, m_isRoot)) {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace qm::pages
