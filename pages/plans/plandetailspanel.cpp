#include "pages/plans/plandetailspanel.h"

#include <QVBoxLayout>
#include <string>
#include <utility>

#include "app/services/applocalizations.h"
#include "app/shell/routecontext.h"
#include "engine/taskdetails.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/day/dayicons.h"

namespace qm::pages {

PlanDetailsPanel::PlanDetailsPanel(app::RouteContext& context, const model::Plan& plan,
                                   LeaveEditor leave, QWidget* parent)
    : QWidget(parent), m_context(context), m_plan(plan), m_leave(std::move(leave)) {
  setObjectName(QStringLiteral("planDetailsPanel"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_section = new ExpandableSection(qs(texts.pick("更多", "More")), "planDetailsMore", this);
  column->addWidget(m_section);
  auto* updated = new ListRow(dayicons::kHistory, qs(texts.pick("更新时间", "Update At")),
                              "planDetailsUpdatedAt", m_section->content());
  updated->setSubtitle(
      qs(m_plan.updatedAt ? engine::standardDateTimeText(*m_plan.updatedAt) : std::string("null")));
  auto* created = new ListRow(dayicons::kHistory, qs(texts.pick("创建时间", "Create At")),
                              "planDetailsCreatedAt", m_section->content());
  created->setSubtitle(qs(engine::standardDateTimeText(m_plan.createdAt)));
  m_section->contentLayout()->addWidget(updated);
  m_section->contentLayout()->addWidget(created);
}

}  // namespace qm::pages
