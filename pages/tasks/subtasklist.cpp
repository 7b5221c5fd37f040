/*
 * Shows the children of a task item by wrapping a DayTaskList in a bordered box that is visible
 * only while the list reports rows. The constructor does all the work, in an order that matters:
 * choose the parent, connect the signal, then start the list.
 */
#include "pages/tasks/subtasklist.h"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/daytasklist.h"
#include "services/applocalizations.h"

namespace qm::pages {

SubTaskList::SubTaskList(PageContext context, state::ProviderContainer& container, bool potential,
                         const model::UuidBytes& parentId,
                         std::function<void(const model::TaskWrapper&)> openItem, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("subTaskList"));
  setStyleRole(this, "outlinedBox");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap8);
  column->setSpacing(ui::kGap8);
  m_heading = makeLabel(qs(context.texts.pick("子任务", "Sub Tasks")), TypeRole::label,
                        "subTaskHeading", this);
  column->addWidget(m_heading);
  m_list = new DayTaskList(context, container,
                           DayTaskList::Input{.selectionMode = false,
                                              .askViewDate = {},
                                              .openItem = std::move(openItem),
                                              .bottomRoom = 0},
                           this);
  m_list->listSubItemsOf(potential, parentId);
  column->addWidget(m_list);
  // An explicit hide keeps the box and its heading out of sight even when the page around it is
  // shown.
  hide();
  // Connected before the start below so that the first report is not missed: listed(3) shows the
  // box, a later listed(0) hides it again.
  connect(m_list, &DayTaskList::listed, this, [this](int rows) { setVisible(rows > 0); });
  // A hidden list is never painted, so it starts listening now.
  m_list->start();
}

}  // namespace qm::pages
