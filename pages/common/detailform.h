#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/taskitemdraft.h"
#include "model/enums.h"
#include "model/uuidbytes.h"

class QVBoxLayout;
class QWidget;

namespace qm::pages {
struct RouteContext;
}

// The pieces the task and potential-task forms are laid out with.
namespace qm::pages {

// A form: the rows widget the editor frame shows (and scrolls) with its column.
struct DetailForm {
  QWidget* rows;
  QVBoxLayout* column;
};
DetailForm makeDetailForm(std::string_view objectName);

struct EntityEditorInput;

// What the task and potential-task frames share: the title, Save of the editor's draft, the
// delete question with its content, Delete, Restore and "Del Forever" of the stored item, and
// closing by going back.
void setTaskItemActions(EntityEditorInput& input, RouteContext& context, model::TaskType type,
                        const model::UuidBytes& uuid, std::string title, std::string content,
                        std::function<engine::TaskItemDraft()> draft);

void addFormDivider(const DetailForm& form);
void addFormGap(const DetailForm& form);

}  // namespace qm::pages
