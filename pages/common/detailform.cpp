/*
 * Builds the layout pieces of a detail form and fills in the callbacks an editor runs on a stored
 * task item. makeDetailForm returns a widget together with its column, and the divider and gap
 * helpers append to that column, so parts appear in the order of the calls. setTaskItemActions
 * only prepares the input; saving, deleting, restoring and closing happen later, when the
 * callbacks run.
 */
#include "pages/common/detailform.h"

#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <utility>

#include "model/future.h"
#include "pages/common/entityeditor.h"
#include "pages/common/pageservices.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "services/applocalizations.h"

namespace qm::pages {

DetailForm makeDetailForm(std::string_view objectName) {
  auto* rows = new QWidget();
  // A string_view need not end in a zero byte, so its length is passed along.
  rows->setObjectName(QString::fromUtf8(objectName.data(), static_cast<int>(objectName.size())));
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kPageMargin);
  column->setSpacing(0);
  // The rows widget has no parent yet; whoever receives the form must give it one or delete it.
  return {rows, column};
}

void setTaskItemActions(EntityEditorInput& input, RouteContext& context, model::TaskType type,
                        const model::UuidBytes& uuid, std::string title, std::string content,
                        std::function<engine::TaskItemDraft()> draft) {
  const services::AppLocalizations& texts = context.page.texts;
  // The callbacks outlive this call, so they hold pointers to these objects, which must exist for
  // as long as the callbacks can run.
  state::ProviderContainer* container = &context.container;
  model::Scheduler* scheduler = &context.page.scheduler;
  Router* router = &context.router;
  // Runs a task operation on the item; the frame waits for nothing more.
  const auto operation = [container, scheduler, type, uuid](void (engine::TaskOperations::*run)(
                             model::TaskType, const model::UuidBytes&)) {
    return [container, scheduler, type, uuid, run] {
      engine::TaskOperations operations = PageServices(*container).operations();
      (operations.*run)(type, uuid);
      return Done::ready(*scheduler, std::monostate{});
    };
  };
  input.title = std::move(title);
  // The draft function is called at each save, so it delivers the editor's state at that moment.
  input.onSave = [container, scheduler, draft = std::move(draft)] {
    PageServices(*container).operations().saveTaskDraft(draft());
    return Done::ready(*scheduler, std::monostate{});
  };
  input.onDelete = operation(&engine::TaskOperations::deleteTask);
  input.deleteTitle = texts.pick("删除任务", "Delete Task");
  input.deleteMessage = std::move(content);
  input.copyLabel = texts.pick("复制", "Copy");
  input.onDeleteForever = operation(&engine::TaskOperations::purgeTask);
  input.onRestore = operation(&engine::TaskOperations::restoreTask);
  input.onClose = [router](std::optional<bool>) { router->pop(); };
}

void addFormDivider(const DetailForm& form) {
  auto* divider = new QWidget(form.rows);
  divider->setObjectName(QStringLiteral("formDivider"));
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  setStyleRole(divider, "divider");
  // The column's own spacing is zero, so these two gaps are all that separates the line from its
  // neighbours.
  form.column->addSpacing(ui::kGap8);
  form.column->addWidget(divider);
  form.column->addSpacing(ui::kGap8);
}

void addFormGap(const DetailForm& form) {
  form.column->addSpacing(ui::kGap16);
}

}  // namespace qm::pages
