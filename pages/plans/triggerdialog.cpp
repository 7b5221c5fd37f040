#include "pages/plans/triggerdialog.h"

#include <QLabel>
#include <string>
#include <utility>
#include <vector>

#include "app/services/applocalizations.h"
#include "engine/triggereditcontroller.h"
#include "model/enums.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/qtext.h"
#include "pages/common/widgets.h"

namespace qm::pages {

// The form of the dialog until the editors of the easy forms exist: the trigger is shown by its
// pattern and can be deleted or kept, not changed.
void showTriggerDialog(const PageContext& context, state::ProviderContainer&,
                       std::shared_ptr<engine::TriggerEditController> controller, bool isNew, bool,
                       std::function<void(std::optional<bool>)> answer) {
  const services::AppLocalizations& texts = context.texts;
  const std::string pattern = controller->value().pattern();
  ContentDialogRequest request;
  request.objectName = std::string(kTriggerDialogName);
  request.title =
      isNew ? texts.pick("添加触发器", "Add Trigger") : texts.pick("编辑触发器", "Edit Trigger");
  request.content = [pattern](DialogFinish) -> QWidget* {
    return makeLabel(qs("Not supported yet: " + pattern), TypeRole::body, "triggerNotSupported");
  };
  if (!isNew) {
    request.buttons.push_back({texts.pick("删除", "Delete"), std::string(kTriggerDeleteValue),
                               ButtonStyle::destructive, "triggerDialogDelete"});
  }
  request.buttons.push_back(
      {texts.pick("取消", "Cancel"), "", ButtonStyle::text, "triggerDialogCancel"});
  request.buttons.push_back({texts.pick("保存", "Save"), std::string(kTriggerSaveValue),
                             ButtonStyle::strong, "triggerDialogSave"});
  const model::TriggerModel opened = controller->value();
  context.dialogs.showContent(
      request, [controller, opened, answer = std::move(answer)](std::optional<std::string> value) {
        if (value == kTriggerSaveValue && controller->validate().empty()) {
          answer(true);
        } else if (value == kTriggerDeleteValue) {
          answer(false);
        } else {
          controller->setValue(opened);
          answer(std::nullopt);
        }
      });
}

void showAddTriggerMenu(const PageContext& context, state::ProviderContainer&,
                        std::function<void(std::optional<model::EasyTriggerPattern>)> answer) {
  const services::AppLocalizations& texts = context.texts;
  static constexpr model::EasyTriggerPattern kinds[] = {
      model::EasyTriggerPattern::daily, model::EasyTriggerPattern::weekly,
      model::EasyTriggerPattern::monthly, model::EasyTriggerPattern::yearly,
      model::EasyTriggerPattern::whatIf};
  ListDialogRequest request;
  request.objectName = std::string(kAddTriggerMenuName);
  request.title = texts.pick("添加触发器", "Add Trigger");
  request.rows = {{texts.pick("每日", "Daily")},
                  {texts.pick("每周", "Weekly")},
                  {texts.pick("每月", "Monthly")},
                  {texts.pick("每年", "Yearly")},
                  {texts.pick("条件", "What If")}};
  request.cancelLabel = texts.pick("取消", "Cancel");
  context.dialogs.showList(request, [answer = std::move(answer)](std::optional<std::size_t> row) {
    if (row && *row < std::size(kinds)) {
      answer(kinds[*row]);
    } else {
      answer(std::nullopt);
    }
  });
}

}  // namespace qm::pages
