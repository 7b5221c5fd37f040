/*
 * Shows the add-task bar and the new-task form in the program's window. A shot opens its location
 * through showDayPage, whose prepare callback can write a draft into the container before the page
 * reads it. It may then open the sheet, by way of the bar or, for the tasks without a date, with a
 * form built here. After the sheet opens the event loop has to be turned again, since showDayPage
 * settled the day list before there was a sheet.
 */
#include "tools/shots/newitemshots.h"

#include <QApplication>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/qtfilepicker.h"
#include "app/shell/mainwindow.h"
#include "data/taskprogressdao.h"
#include "engine/newtaskentry.h"
#include "engine/providers.h"
#include "engine/tempitemnotifier.h"
#include "model/datefunctions.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/day/addtaskbar.h"
#include "pages/day/mydaypage.h"
#include "pages/tasks/newitempage.h"
#include "state/providercontainer.h"
#include "tools/shots/dayshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

// A few turns of the event loop, so that the sheet and its watched accounts are drawn.
void settleSheet() {
  // The count is fixed and nothing checks that the loop is idle, so content that needs more turns
  // would be missing from the picture.
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
  }
}

// The draft as the user left it: typed text and, when asked, a time, a duration and the seeded
// account.
void typeDraft(state::ProviderContainer& container, ShotDatabase& database, const char* content,
               bool withOptions) {
  // The draft lives in the container's notifier and not in a widget, so it can be filled in before
  // the page exists.
  engine::TempItemNotifier& draft = container.notifier(engine::tempTaskProvider);
  draft.setContent(content);
  if (!withOptions) {
    return;
  }
  draft.setSelectedTime(model::DateTime::local(0, 1, 1, 9, 30));
  draft.setTimeTaken(std::chrono::minutes(45));
  // The first account the query returns is taken. With no accounts the draft keeps its time and
  // duration and gets no account; the check is needed because front() on an empty list is
  // undefined.
  const auto accounts = data::TaskProgressDao(database.database()).getSituations();
  if (!accounts.empty()) {
    draft.setProgressId(accounts.front().uuid);
  }
}

// The form without a date, opened in the window's sheet over the tasks without a date (their
// page has no bar to open it from).
struct UnscheduledForm {
  // Members are destroyed last to first, so the context goes before the picker it was built with.
  // Keep this order.
  std::unique_ptr<app::QtFilePicker> files;
  std::unique_ptr<pages::RouteContext> context;
};

void openUnscheduledForm(Stage& stage, const DayStage& day) {
  // The form is handed *held.context and stays open after this function returns, so the stage
  // holds the context and its picker; as locals they would be gone when the picture is taken.
  auto& held = stage.hold(std::make_shared<UnscheduledForm>());
  app::MainWindow& window = day.shell.window;
  // Has to exist before the context, which is built with *held.files.
  held.files = std::make_unique<app::QtFilePicker>(&window);
  held.context = std::make_unique<pages::RouteContext>(
      pages::RouteContext{day.shell.container,
                          day.shell.router,
                          pages::PageContext{stage.texts, window.dialogs(), stage.context.clipboard,
                                             window.snackbars(), stage.context.scheduler},
                          window.sheet(),
                          *held.files,
                          {},
                          true});
  const engine::NewTaskFormTexts texts = engine::newTaskFormTexts(stage.texts);
  auto* form =
      new pages::NewItemPage(*held.context, texts.title, pages::NewItemKind::task, std::nullopt);
  window.sheet().open(form);
  form->focusText();
}

}  // namespace

std::vector<Shot> newItemShots() {
  std::vector<Shot> shots;
  shots.push_back({"newitem-bar",
                   [](Stage& stage) {
                     // Focused, as after Tab reached it.
                     const DayStage day = showDayPage(stage, std::string(pages::routes::kHome));
                     // Without a day page there is no bar to act on; the shot then shows the
                     // window as it stands.
                     if (day.page) {
                       day.page->addTaskBar()->setFocus(Qt::TabFocusReason);
                     }
                   },
                   true});
  shots.push_back({"newitem-bar-draft",
                   [](Stage& stage) {
                     // A long text in both scripts with no options set. The sheet stays closed, so
                     // it is the bar that has to cope with the length.
                     showDayPage(stage, std::string(pages::routes::kHome),
                                 [&stage](state::ProviderContainer& container) {
                                   typeDraft(container, stage.database,
                                             "Pick up the parcel at the post office before six, "
                                             "then return the library books and buy bread on "
                                             "the way home 取快递，六点前到邮局，然后还书，"
                                             "顺路买面包",
                                             false);
                                 });
                   },
                   false});
  shots.push_back({"newitem-sheet",
                   [](Stage& stage) {
                     const DayStage day = showDayPage(
                         stage, std::string(pages::routes::kHome),
                         [&stage](state::ProviderContainer& container) {
                           typeDraft(container, stage.database, "Call the bank 给银行打电话", true);
                         });
                     if (day.page) {
                       day.page->addTaskBar()->open();
                       settleSheet();
                     }
                   },
                   true});
  shots.push_back({"newitem-sheet-empty",
                   [](Stage& stage) {
                     // No prepare callback here, so the draft stays as the container starts it.
                     const DayStage day = showDayPage(stage, std::string(pages::routes::kHome));
                     if (day.page) {
                       day.page->addTaskBar()->open();
                       settleSheet();
                     }
                   },
                   false});
  shots.push_back({"newitem-sheet-unscheduled",
                   [](Stage& stage) {
                     const DayStage day = showDayPage(
                         stage, std::string(pages::routes::kMyTask),
                         [&stage](state::ProviderContainer& container) {
                           // The flag and the draft are both set in prepare, so the window starts
                           // with them. The line break in the draft gives the form two lines of
                           // text.
                           container.notifier(engine::dateIsUnspecifiedProvider).set(true);
                           typeDraft(container, stage.database,
                                     "Plan the trip 规划旅行\nBook the tickets 订票", false);
                         });
                     // The form is built from day.shell, so day.page needs no check here, unlike
                     // in the shots that go through the bar.
                     openUnscheduledForm(stage, day);
                     settleSheet();
                   },
                   false});
  return shots;
}

}  // namespace qm::shots
