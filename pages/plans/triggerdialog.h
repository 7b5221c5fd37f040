#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/enums.h"
#include "pages/common/pagecontext.h"

namespace qm::engine {
class TriggerEditController;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

// The object names and button answers of the two dialogs, for the pages that open them and for
// their tests, which answer them through the scripted presenter.
inline constexpr std::string_view kTriggerDialogName = "triggerDialog";
inline constexpr std::string_view kTriggerSaveValue = "save";
inline constexpr std::string_view kTriggerDeleteValue = "delete";
inline constexpr std::string_view kAddTriggerMenuName = "addTriggerMenu";

// Edits one trigger in a dialog titled "Add Trigger" when isNew, else "Edit Trigger". The answer
// is true after Save (the controller then holds the edited trigger, which passed the trigger's
// own checks), false after Delete (offered unless isNew), none after Cancel or a dismissal, which
// leave the controller holding what it held when the dialog opened. Without easyForm, or for a
// trigger that fits no easy form, the dialog only says that it cannot edit the trigger.
void showTriggerDialog(const PageContext& context, state::ProviderContainer& container,
                       std::shared_ptr<engine::TriggerEditController> controller, bool isNew,
                       bool easyForm, std::function<void(std::optional<bool>)> answer);

// The menu of the easy forms a new trigger starts from: daily, weekly, monthly, yearly and
// what-if, in this order, each with two examples. None when dismissed.
void showAddTriggerMenu(const PageContext& context, state::ProviderContainer& container,
                        std::function<void(std::optional<model::EasyTriggerPattern>)> answer);

// The text of one option of the add-trigger menu: the label alone without examples, else the
// label, a dash ("——" after a Chinese label, "—" otherwise), the prefix and the examples, joined by
// "，" when they are mostly Chinese and by ", " otherwise.
std::string exampleText(std::string_view label, std::string_view prefix,
                        const std::vector<std::string>& examples);

}  // namespace qm::pages
