/*
 * Stages the trigger dialog, or the menu that adds a trigger, over an empty page. A shot is mostly
 * data: a name, a trigger and two flags, with no widget made until its staging runs. The staging
 * then shows the page, makes a container with the date names of the language and opens the dialog
 * on a new controller. The callbacks for the outcome do nothing, because the picture is of the
 * dialog while it is open.
 */
#include "tools/shots/triggershots.h"

#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "model/triggermodel.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/widgets.h"
#include "pages/plans/triggerdialog.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesbuilder.h"
#include "services/datelocalenamesprovider.h"
#include "state/providercontainer.h"

namespace qm::shots {
namespace {

using model::TriggerModel;
using Texts = std::vector<std::string>;

// A plain page behind the dialog, and the state the dialog reads: the weekday and month names
// of the shot's language.
state::ProviderContainer& plainPage(Stage& stage) {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(page, "page");
  stage.show(page);
  // The dialog is still open when the staging returns, so the stage owns the container. That also
  // keeps the returned reference valid for the caller.
  return stage.hold(std::make_shared<state::ProviderContainer>(
      stage.context.scheduler,
      std::vector<state::Override>{services::dateLocaleNamesProvider.overrideWithValue(
          services::buildDateLocaleNames(stage.texts.localeName()))}));
}

// The trigger is taken by value and moved into a controller made for this run. The shot keeps its
// own copy, so each language and theme starts from the same trigger, whatever an earlier run did
// to its controller.
void openDialog(Stage& stage, TriggerModel trigger, bool isNew = false) {
  state::ProviderContainer& container = plainPage(stage);
  pages::showTriggerDialog(stage.context, container,
                           std::make_shared<engine::TriggerEditController>(std::move(trigger)),
                           isNew, true, [](std::optional<bool>) {});
}

Shot dialogShot(std::string name, TriggerModel trigger, bool isNew = false, bool dark = false) {
  return Shot{
      std::move(name),
      [trigger = std::move(trigger), isNew](Stage& stage) { openDialog(stage, trigger, isNew); },
      dark};
}

}  // namespace

std::vector<Shot> triggerShots() {
  std::vector<Shot> shots;
  // The two flags at the end are isNew and dark. Here false, true opens an existing trigger and
  // adds the dark theme; the lone true of the next shot opens a new one in the light theme only.
  shots.push_back(dialogShot(
      "trigger-daily", TriggerModel::advancedRP("3day", std::string("2026-03-01")), false, true));
  shots.push_back(dialogShot("trigger-daily-new", TriggerModel::dateRP(Texts{"day"}), true));
  shots.push_back(
      dialogShot("trigger-weekly", TriggerModel::dateRP(Texts{"Mon", "Wed", "Fri"}), false, true));
  shots.push_back(dialogShot("trigger-weekly-interval",
                             TriggerModel::advancedRP("2week", std::nullopt, std::string("Tues"))));
  shots.push_back(dialogShot("trigger-monthly-date", TriggerModel::dateRP(Texts{"15"})));
  shots.push_back(
      dialogShot("trigger-monthly-last",
                 TriggerModel::advancedRP("Mar", std::nullopt, std::nullopt, std::string("1Fri")),
                 false, true));
  shots.push_back(dialogShot("trigger-yearly-date", TriggerModel::dateRP(Texts{"3-15"})));
  shots.push_back(dialogShot(
      "trigger-yearly-nth", TriggerModel::advancedRP("2year", std::nullopt, std::string("10day"))));
  shots.push_back(dialogShot("trigger-whatif", TriggerModel::dependP("rain", std::string("3day")),
                             false, true));
  shots.push_back(dialogShot("trigger-whatif-immediately", TriggerModel::dependP("rain")));
  shots.push_back(
      {"trigger-whatif-refused",
       [](Stage& stage) {
         openDialog(stage, TriggerModel::dependP(""), true);
         // The click goes through the real button, so the dialog itself produces the refusal. If
         // the dialog or the button is not found, the shot is taken without a click.
         if (QDialog* dialog = stage.dialogs.currentDialog()) {
           if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("triggerDialogSave"))) {
             save->click();
           }
         }
       },
       false});
  shots.push_back(dialogShot("trigger-not-supported",
                             TriggerModel::dynCheckP(model::AskModel{.about = "github_release"})));
  shots.push_back({"trigger-add-menu",
                   [](Stage& stage) {
                     // The arguments are evaluated before the call, so the page is already in the
                     // window when the menu opens over it.
                     pages::showAddTriggerMenu(stage.context, plainPage(stage),
                                               [](std::optional<model::EasyTriggerPattern>) {});
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
