/*
 * Fills a fold-out section of the account editor with a row that leads to a search and two rows
 * that show times. The times follow the controller's draft through a listener, while the search
 * takes its account from the controller's initial value. The panel keeps references to the route
 * context and the controller, so both must outlive it.
 */
#include "pages/progress/progressdetailspanel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>

#include "engine/progresseditcontroller.h"
#include "engine/taskdetails.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/progress/progressicons.h"
#include "pages/tasks/openrelatedsearch.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// A missing time is shown as the word "null", so the row keeps a subtitle either way.
QString timeText(const std::optional<model::DateTime>& time) {
  return qs(time ? engine::standardDateTimeText(*time) : std::string("null"));
}

}  // namespace

ProgressDetailsPanel::ProgressDetailsPanel(RouteContext& context,
                                           engine::ProgressEditController& controller,
                                           LeaveEditor leave, QWidget* parent)
    : QWidget(parent), m_context(context), m_controller(controller), m_leave(std::move(leave)) {
  setObjectName(QStringLiteral("progressDetailsPanel"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_section = new ExpandableSection(qs(texts.pick("更多", "More")), "progressDetailsMore", this);
  column->addWidget(m_section);
  QWidget* content = m_section->content();
  m_related = new ListRow(Icon::search, qs(texts.pick("查看相关的东西", "View Related Things")),
                          "progressDetailsRelated", content);
  m_related->addTrailing(makeIconLabel(progressicons::kArrowForward, ui::kRowIconSize,
                                       "progressDetailsRelatedIcon", m_related));
  m_related->setAction([this] { viewRelated(); });
  m_created = new ListRow(progressicons::kHistory, qs(texts.pick("创建时间", "Create At")),
                          "progressDetailsCreatedAt", content);
  m_updated = new ListRow(progressicons::kHistory, qs(texts.pick("更新时间", "Update At")),
                          "progressDetailsUpdatedAt", content);
  m_section->contentLayout()->addWidget(m_related);
  m_section->contentLayout()->addWidget(m_created);
  m_section->contentLayout()->addWidget(m_updated);
  // The listener captures this, so the subscription is kept as a member and goes with the panel.
  // It is declared last in the class and is therefore destroyed before the other members.
  m_onDraft = controller.addListener([this] { refresh(); });
  // Fills the times at once instead of waiting for the first change of the draft.
  refresh();
}

// Reads the whole draft anew at each notice, so it does not matter which field changed, and
// running it twice does no harm.
void ProgressDetailsPanel::refresh() {
  const model::ProgressDebtModel& draft = m_controller.value();
  m_created->setSubtitle(timeText(draft.createdAt));
  m_updated->setSubtitle(timeText(draft.updatedAt));
}

// Does nothing for an account that has no uuid, as there is nothing to search by.
void ProgressDetailsPanel::viewRelated() {
  const std::optional<model::UuidBytes> account = m_controller.initial().uuid;
  if (!account) {
    return;
  }
  // The lambda holds its own copy of the uuid, so it stays valid however late it runs. It replaces
  // just the account criterion: a query that already has other criteria keeps them, and an account
  // set there before is overwritten.
  openRelatedSearch(m_context, m_leave, [account](model::SearchModel query) {
    query.pgrId = account;
    return query;
  });
}

}  // namespace qm::pages
