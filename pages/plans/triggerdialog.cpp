/*
 * Puts two questions about triggers to the user through the context's dialog presenter and hands
 * each result to a callback. The add menu answers with the chosen pattern, or nullopt when it is
 * dismissed. The edit dialog works directly on the shared controller, so its answer is only a
 * verdict: true for saved, false for deleted, nullopt for given up. The controller holds the
 * edited trigger after true and the one from before opening otherwise.
 */
#include "pages/plans/triggerdialog.h"

#include <array>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "engine/triggerexamplesprovider.h"
#include "model/logger.h"
#include "model/triggerexample.h"
#include "pages/common/dialogpresenter.h"
#include "pages/plans/triggerdialogcontent.h"
#include "services/applocalizations.h"
#include "services/bilingualtext.h"
#include "services/datelocalenamesprovider.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// The member pointers let one constant table name the two example fields of a kind before a
// TriggerExample has been read.
struct MenuOption {
  model::EasyTriggerPattern kind;
  const char* chinese;
  const char* english;
  std::string model::TriggerExample::*first;
  std::string model::TriggerExample::*second;
};

// The order here is the order of the menu's rows, and the chosen row's index is looked up in this
// same table.
constexpr std::array<MenuOption, 5> kMenuOptions{{
    {model::EasyTriggerPattern::daily, "每日", "Daily", &model::TriggerExample::daily,
     &model::TriggerExample::daily2},
    {model::EasyTriggerPattern::weekly, "每周", "Weekly", &model::TriggerExample::weekly,
     &model::TriggerExample::weekly2},
    {model::EasyTriggerPattern::monthly, "每月", "Monthly", &model::TriggerExample::monthly,
     &model::TriggerExample::monthly2},
    {model::EasyTriggerPattern::yearly, "每年", "Yearly", &model::TriggerExample::yearly,
     &model::TriggerExample::yearly2},
    {model::EasyTriggerPattern::whatIf, "条件", "What If", &model::TriggerExample::whatIf,
     &model::TriggerExample::whatIf2},
}};

}  // namespace

// "Daily" with the prefix "e.g., " and the examples "A" and "B" gives "Daily — e.g., A, B". The
// label decides the dash and the examples decide the separator, so the two can follow different
// scripts.
std::string exampleText(std::string_view label, std::string_view prefix,
                        const std::vector<std::string>& examples) {
  if (examples.empty()) {
    return std::string(label);
  }
  const std::string_view dash = services::endsWithCjk(label) ? "——" : "—";
  const std::string_view separator = services::isMostlyCjk(examples) ? "，" : ", ";
  return std::string(label) + " " + std::string(dash) + " " + std::string(prefix) +
         engine::joinWithLastSeparator(examples, separator, separator);
}

void showTriggerDialog(const PageContext& context, state::ProviderContainer& container,
                       std::shared_ptr<engine::TriggerEditController> controller, bool isNew,
                       bool easyForm, std::function<void(std::optional<bool>)> answer) {
  const services::AppLocalizations& texts = context.texts;
  const model::DateLocaleNames names = container.read(services::dateLocaleNamesProvider);
  ContentDialogRequest request;
  request.objectName = std::string(kTriggerDialogName);
  request.title =
      isNew ? texts.pick("添加触发器", "Add Trigger") : texts.pick("编辑触发器", "Edit Trigger");
  // The buttons belong to the content: Save must be able to keep the dialog open.
  request.content = [context, names, controller, isNew, easyForm](DialogFinish finish) -> QWidget* {
    return new TriggerDialogContent(context, names, controller, isNew, easyForm, std::move(finish));
  };
  // The dialog edits the controller's trigger in place; whatever ends it without a Save gives
  // back the trigger it opened with, the corrections made on opening included.
  const model::TriggerModel opened = controller->value();
  // Both callbacks share ownership of the controller, so it outlives this call until the dialog
  // has answered.
  context.dialogs.showContent(request, [controller, opened, isNew, answer = std::move(answer)](
                                           std::optional<std::string> value) {
    // Validated again here: a Save value with a trigger that doesn't validate falls through and
    // counts as giving up. A dialog closed without a value compares unequal to both constants.
    if (value == kTriggerSaveValue && controller->validate().empty()) {
      answer(true);
      return;
    }
    // Restored before answering, so the callback already finds the old trigger in the controller,
    // on a delete too.
    controller->setValue(opened);
    // A new trigger has nothing to delete, so that value ends as nullopt.
    if (value == kTriggerDeleteValue && !isNew) {
      answer(false);
    } else {
      answer(std::nullopt);
    }
  });
}

void showAddTriggerMenu(const PageContext& context, state::ProviderContainer& container,
                        std::function<void(std::optional<model::EasyTriggerPattern>)> answer) {
  const services::AppLocalizations& texts = context.texts;
  // The examples only explain the options: without them the menu still offers every kind.
  std::optional<model::TriggerExample> examples;
  try {
    examples = container.read(engine::triggerExamplesProvider(texts.localeName()));
  } catch (const std::exception& e) {
    model::logWarning(std::string("The add-trigger menu has no examples: ") + e.what());
  }
  ListDialogRequest request;
  request.objectName = std::string(kAddTriggerMenuName);
  request.title = texts.pick("添加触发器", "Add Trigger");
  const std::string prefix = texts.pick("如", "e.g., ");
  for (const MenuOption& option : kMenuOptions) {
    // Stays empty when the read failed, which makes exampleText return the bare label.
    std::vector<std::string> shown;
    if (examples) {
      shown = {(*examples).*option.first, (*examples).*option.second};
    }
    request.rows.push_back(
        {exampleText(texts.pick(option.chinese, option.english), prefix, shown)});
  }
  request.cancelLabel = texts.pick("取消", "Cancel");
  context.dialogs.showList(request, [answer = std::move(answer)](std::optional<std::size_t> row) {
    // Rows were added in table order, so row 1 is weekly. No row, or one past the table, answers
    // nullopt.
    if (row && *row < kMenuOptions.size()) {
      answer(kMenuOptions.at(*row).kind);
    } else {
      answer(std::nullopt);
    }
  });
}

}  // namespace qm::pages
