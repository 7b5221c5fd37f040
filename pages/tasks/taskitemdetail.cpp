/*
 * Turns a list item into a pushed page by looking its uuid up again, so the page starts from the
 * stored record and not from the list's copy. A potential task also takes the plan carried by the
 * item; a real task goes through the uuid lookup. A failed lookup leaves the router untouched.
 */
#include "pages/tasks/taskitemdetail.h"

#include <optional>
#include <utility>

#include "model/plan.h"
#include "model/ptask.h"
#include "model/task.h"
#include "pages/common/pageservices.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/tasks/ptaskdetailpage.h"
#include "pages/tasks/taskdetailpage.h"

namespace qm::pages {

void showTaskItemDetail(RouteContext& context, const model::TaskWrapper& item) {
  const model::UuidBytes uuid = item.uuid();
  if (item.isPTask()) {
    std::optional<model::PTask> pTask = PageServices(context.container).previews().preview(uuid);
    if (!pTask) {
      return;
    }
    // The visitor's branches must return one type, so the task branch yields an empty plan; the
    // other copies the owner out of the item.
    model::Plan plan = item.when([](std::int64_t, const model::PTask&, const model::Plan& owner,
                                    const model::TaskWrapper::Subs&) { return owner; },
                                 [](std::int64_t, const model::Task&,
                                    const model::TaskWrapper::Subs&) { return model::Plan(); });
    // The builder owns the record and plan, so it needs nothing from this call's locals when the
    // router runs it.
    context.router.pushPage([pTask = std::move(*pTask), plan = std::move(plan)](
                                RouteContext& page, const RouteMatch&) -> QWidget* {
      return new PTaskDetailPage(page, pTask, plan);
    });
    return;
  }
  showTaskDetail(context, uuid);
}

bool showTaskDetail(RouteContext& context, const model::UuidBytes& uuid) {
  std::optional<model::Task> task =
      PageServices(context.container).operations().getTaskByUuid(uuid);
  if (!task) {
    return false;
  }
  context.router.pushPage(
      [task = std::move(*task)](RouteContext& page, const RouteMatch&) -> QWidget* {
        return new TaskDetailPage(page, task);
      });
  return true;
}

}  // namespace qm::pages
