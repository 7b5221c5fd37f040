/*
 * Seeds the shot database with tasks for today, a crowded past day and a future day, then builds
 * the scenes of the day page and its multi-select page on them. A scene goes through showDayPage:
 * seed once, show the shell, let the scene choose a day or filter, then turn the event loop until
 * the list has loaded. Rows may be focused, toggled or acted on only after that, as they arrive
 * asynchronously. The scenes share the seeded rows, so a scene that stores rows of its own leaves
 * a clean-up in stage.keep. Dates count from the current day and not from a fixed one.
 */
#include "tools/shots/dayshots.h"

#include <QApplication>
#include <QListView>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/dayselection.h"
#include "engine/providers.h"
#include "engine/rowactions.h"
#include "model/color.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "model/duration.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/ptask.h"
#include "model/searchmodel.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "pages/common/multiselectbar.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/day/mydaypage.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "state/providercontainer.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

// The day the future shot shows, counted from today.
constexpr int kFutureDays = 3;
// The past day that holds more tasks than a day lists, and how many more.
constexpr int kCrowdedDayOffset = -20;
constexpr std::size_t kUnlisted = 12;
// The number of the task is appended, so the first one ends in 1.
constexpr const char* kCrowdedNote = "Imported note 导入的笔记 ";

model::DateTime today() {
  return model::nowInZone(std::nullopt);
}

// The date is the same for all calls, so only the hour and the minute tell two values apart:
// clock(6, 30) stands for half past six.
model::DateTime clock(int hour, int minute) {
  return model::DateTime::local(0, 1, 1, hour, minute);
}

// One row of today's table in seedDays. An empty optional leaves the matching field of the task or
// its style unset, so the groceries entry has no start, length or colour. Each text in subs
// becomes a child task of its own.
struct DayTask {
  const char* content;
  bool done = false;
  std::optional<std::pair<int, int>> start{};
  std::optional<int> minutes{};
  std::optional<std::uint32_t> colour{};
  bool banner = false;
  bool reminder = false;
  std::vector<const char*> subs{};
};

// Today's tasks and a future day's, once per database: the shots of both languages share it.
void seedDays(ShotDatabase& shots) {
  // Keyed by the address of the database object: later calls for the same one return before any
  // insert. Without this, every scene would add another set of tasks to the lists.
  static std::set<const ShotDatabase*> seeded;
  if (!seeded.insert(&shots).second) {
    return;
  }
  data::AppDatabase& database = shots.database();
  data::IndependentTasksDao tasks(database);
  // Read once, so that all the seeded rows count from the same day.
  const model::DateTime day = today();
  // Scenes refer to rows by number, such as 3 in day-today or 2, 4 and 5 in multiselect-some.
  // Adding or moving an entry here can change which tasks those numbers meet.
  const DayTask kToday[] = {
      {.content = "Morning run 晨跑", .done = true, .start = {{6, 30}}, .minutes = 30},
      {.content = "Stand-up meeting 站会", .done = true, .start = {{9, 0}}, .minutes = 15},
      {.content = "Write the weekly report 写周报",
       .start = {{10, 0}},
       .minutes = 90,
       .reminder = true},
      {.content = "Lunch with Lin 和林一起午餐",
       .start = {{12, 30}},
       .minutes = 60,
       .colour = 0xFFFFCC80U},
      {.content = "Review pull requests 审查代码",
       .minutes = 45,
       .colour = 0xFF3949ABU,
       .subs = {"API docs 接口文档", "Tests 测试"}},
      {.content = "Buy groceries 买菜"},
      {.content = "Mum's birthday 妈妈生日", .banner = true},
  };
  // Steps of 1024 leave room for subtasks between two tasks: the fifth task gets 5120, its two
  // children 5121 and 5122, and the sixth task 6144.
  std::int64_t seq = 1024;
  for (const DayTask& entry : kToday) {
    model::Task task;
    task.content = entry.content;
    task.date = day;
    task.seq = seq;
    task.done = entry.done;
    task.createdAt = model::DateTime::nowUtc();
    if (entry.start) {
      task.startTime = clock(entry.start->first, entry.start->second);
    }
    model::StyleModel style;
    if (entry.minutes) {
      style.timeTaken = std::chrono::minutes(*entry.minutes);
    }
    if (entry.colour) {
      style.color = model::Color{*entry.colour};
    }
    if (entry.banner) {
      style.showInBanner = true;
    }
    if (entry.reminder) {
      style.reminder = true;
      // Set by hand, since seeding schedules no reminder that would supply an id.
      task.notificationId = 7;
    }
    task.style = style;
    // The parent is stored first, because its children need the uuid that the insert returns.
    const model::UuidBytes parent = tasks.insertTask(task);
    std::int64_t subSeq = seq + 1;
    for (const char* sub : entry.subs) {
      model::Task child;
      child.content = sub;
      child.date = day;
      child.seq = subSeq++;
      child.link.parentId = parent;
      child.createdAt = model::DateTime::nowUtc();
      tasks.insertTask(child);
    }
    seq += 1024;
  }

  // A past day stored with more tasks than a day's list reads, as an older import left it.
  std::vector<model::Task> crowded;
  // Numbers run from 1 to the read limit plus 12, so a list that stops at the limit leaves 12 out.
  // The tasks are collected and stored with one call instead of one insert each.
  for (std::size_t i = 0; i < model::kListReadLimit + kUnlisted; ++i) {
    model::Task task;
    task.content = "Imported task 导入的任务 " + std::to_string(i + 1);
    task.date = day.plusDays(kCrowdedDayOffset);
    task.seq = static_cast<std::int64_t>(i + 1) * 1024;
    task.createdAt = model::DateTime::nowUtc();
    crowded.push_back(task);
  }
  tasks.insertTasks(crowded);

  // The future day: a task of its own and the previews of two plans.
  const model::DateTime future = day.plusDays(kFutureDays);
  model::Task own;
  own.content = "Dentist 看牙医";
  own.date = future;
  own.startTime = clock(15, 0);
  // Lies between the positions of the two plans, 1000 and 5000, so by position the day reads plan,
  // task, plan.
  own.seq = 3000;
  own.createdAt = model::DateTime::nowUtc();
  tasks.insertTask(own);
  data::PlanInfosDao plans(database);
  std::vector<model::PTask> previews;
  const char* kPlans[] = {"Practise piano 练琴", "Read a chapter 读一章"};
  std::int64_t planSeq = 1000;
  for (const char* description : kPlans) {
    model::PlanModel definition = model::PlanModel::create(model::Json(description));
    // True for the second plan only, whose position is 5000 by then.
    if (planSeq > 1000) {
      // A coloured preview: light blue, faded, is the hardest colour to read text on.
      definition.style = model::StyleModel{.color = model::Color{0xFF03A9F4U}};
    }
    // Stored before the preview is filled in, as the preview points to its plan by the uuid
    // returned here.
    const model::UuidBytes plan = plans.insertPlan(
        model::Plan::create(definition, model::UuidBytes::zero(), planSeq, std::nullopt,
                            std::nullopt, model::DateTime::nowUtc(), std::nullopt));
    model::PTask preview;
    preview.planPk = plan;
    preview.content = description;
    preview.whichDay = future;
    preview.seq = planSeq;
    previews.push_back(preview);
    planSeq += 4000;
  }
  data::PotentialTasksDao(database).insertPotentialTasks(previews);
}

// Runs the event loop until the day list shows its rows (or a failure), at most a few hundred
// turns.
pages::MyDayPage* settledDayPage(const ShellStage& shell) {
  // The current page is looked up again on each turn, since the day page may not be the current
  // one yet.
  for (int i = 0; i < 400; ++i) {
    QApplication::processEvents();
    auto* page = qobject_cast<pages::MyDayPage*>(shell.window.pages()->currentPage());
    if (page && page->list()->isStarted() && !page->list()->isLoading()) {
      // A few more turns let work that the end of loading has queued run before a scene uses the
      // page.
      for (int j = 0; j < 5; ++j) {
        QApplication::processEvents();
      }
      return page;
    }
    if (page) {
      // Called on each turn that finds the list not started or still loading, so start has to bear
      // repeated calls.
      page->list()->start();
    }
  }
  // Out of turns: gives back the day page as it is, or null when another page is current. Callers
  // have to check for null.
  return qobject_cast<pages::MyDayPage*>(shell.window.pages()->currentPage());
}

// The day page at the location, on the day chosen, after `prepare` set what it reads.
pages::MyDayPage* dayPage(Stage& stage, const std::string& location,
                          const std::function<void(state::ProviderContainer&)>& prepare = {}) {
  return showDayPage(stage, location, prepare).page;
}

// Without a page this does nothing, so scenes may pass on what dayPage returned. The row counts
// from 0 over all rows of the list, whatever their kind.
void focusRow(pages::MyDayPage* page, int row) {
  if (!page) {
    return;
  }
  QListView* view = page->list()->view();
  view->setFocus();
  view->setCurrentIndex(view->model()->index(row, 0));
}

// Skips rows of other kinds that stand above the tasks. The model hands out the kind as an int,
// which is cast back to compare it. Row 0 is the answer when the view has no model or no row is a
// task.
int firstTaskRow(pages::MyDayPage* page) {
  const QAbstractItemModel* model = page->list()->view()->model();
  for (int row = 0; model && row < model->rowCount(); ++row) {
    if (static_cast<engine::DayListRowKind>(
            model->index(row, 0).data(pages::DayListModel::KindRole).toInt()) ==
        engine::DayListRowKind::task) {
      return row;
    }
  }
  return 0;
}

// The multi-select page opened from My Day's menu at the location, with the task rows given
// selected, once its list shows them.
void multiSelectPage(Stage& stage, const std::string& location, const std::vector<int>& rows) {
  const DayStage day = showDayPage(stage, location);
  if (!day.page) {
    return;
  }
  // Goes through the page's own menu entry, so the multi-select page opens as it does for a user.
  // It may become current only after some turns of the event loop, hence the wait below.
  day.page->chooseMenuEntry("multi-select");
  for (int i = 0; i < 400; ++i) {
    QApplication::processEvents();
    auto* page = qobject_cast<pages::MultiSelectBar*>(day.shell.window.pages()->currentPage());
    // Null while the day page is still current or the bar holds another kind of list; the loop
    // then tries the next turn. If all 400 turns pass this way, no row is selected.
    auto* list = page ? qobject_cast<pages::DayTaskList*>(page->list()) : nullptr;
    if (!list) {
      continue;
    }
    list->start();
    if (!list->isLoading()) {
      // Reached once, after loading, because the function returns right after it. Toggling the
      // same rows on a later turn would undo the selection.
      for (const int row : rows) {
        list->toggle(row);
      }
      for (int j = 0; j < 5; ++j) {
        QApplication::processEvents();
      }
      return;
    }
  }
}

}  // namespace

// Seeding comes before the shell, so that the page's first read finds the tasks. prepare runs
// before the wait, so the list that settles belongs to the day or filter it chose. The page in the
// result may be null.
DayStage showDayPage(Stage& stage, const std::string& location,
                     const std::function<void(state::ProviderContainer&)>& prepare) {
  seedDays(stage.database);
  ShellStage shell = showShell(stage, location);
  if (prepare) {
    prepare(shell.container);
  }
  pages::MyDayPage* page = settledDayPage(shell);
  return DayStage{shell, page};
}

std::vector<Shot> dayShots() {
  std::vector<Shot> shots;
  shots.push_back({"day-today",
                   [](Stage& stage) {
                     pages::MyDayPage* page = dayPage(stage, std::string(pages::routes::kHome));
                     // The third task row shows its actions, as under the pointer.
                     focusRow(page, 3);
                   },
                   true});
  // The keyboard on the first task: its ring whole, clear of the header.
  shots.push_back({"day-first-row-focused",
                   [](Stage& stage) {
                     pages::MyDayPage* page = dayPage(stage, std::string(pages::routes::kHome));
                     if (page) {
                       // The tab reason marks the focus as coming from the keyboard. It is given
                       // before focusRow, whose plain setFocus carries no such reason.
                       page->list()->view()->setFocus(Qt::TabFocusReason);
                       focusRow(page, firstTaskRow(page));
                     }
                   },
                   true});
  shots.push_back({"day-future",
                   [](Stage& stage) {
                     dayPage(stage, std::string(pages::routes::kHome),
                             [](state::ProviderContainer& container) {
                               // Chosen with the same constant that seedDays uses, so the scene
                               // meets the day with one task and two plan previews.
                               engine::chooseDay(container, today().plusDays(kFutureDays));
                             });
                   },
                   true});
  shots.push_back({"day-empty",
                   [](Stage& stage) {
                     dayPage(stage, std::string(pages::routes::kHome),
                             [](state::ProviderContainer& container) {
                               // The seed stores nothing for this day: its days lie at 0, -20 and
                               // +3 from today.
                               engine::chooseDay(container, today().plusDays(40));
                             });
                   },
                   false});
  shots.push_back({"day-overflow",
                   [](Stage& stage) {
                     dayPage(stage, std::string(pages::routes::kHome),
                             [](state::ProviderContainer& container) {
                               engine::chooseDay(container, today().plusDays(kCrowdedDayOffset));
                             });
                   },
                   true});
  // The tasks without a date stored beyond what their list reads; taken out again after the
  // shot, so that the other shots of the list show its own few.
  shots.push_back(
      {"day-overflow-unscheduled",
       [](Stage& stage) {
         data::AppDatabase& database = stage.database.database();
         // Made at full size and filled in place. The date is left unset, which is what makes
         // these tasks unscheduled.
         std::vector<model::Task> crowd(model::kListReadLimit + kUnlisted);
         for (std::size_t i = 0; i < crowd.size(); ++i) {
           crowd[i].content = kCrowdedNote + std::to_string(i + 1);
           crowd[i].seq = static_cast<std::int64_t>(i + 1) * 1024;
           crowd[i].createdAt = model::DateTime::nowUtc();
         }
         const std::vector<model::UuidBytes> stored =
             data::IndependentTasksDao(database).insertTasks(crowd);
         // A shared_ptr runs its deleter even when it holds null, so this entry acts as a clean-up
         // that runs once the stage lets go of it. The uuids are captured by value but the
         // database by reference, so the database must outlive the entry. It is added before the
         // page is shown, directly after the insert.
         stage.keep.push_back(std::shared_ptr<void>(nullptr, [&database, stored](void*) {
           database.transaction([&] {
             // The orders refer to the tasks by uuid and are removed with them in one transaction,
             // so a failure halfway leaves both in place.
             data::GlobalOrdersDao(database).deleteOrders(model::TaskType::task, stored);
             for (const model::UuidBytes& uuid : stored) {
               database.execute("DELETE FROM independent_tasks WHERE uuid = ?", uuid);
             }
           });
         }));
         dayPage(stage, std::string(pages::routes::kMyTask),
                 [](state::ProviderContainer& container) {
                   // Switches the list from a day's tasks to those without a date, before the wait
                   // for it to settle.
                   container.notifier(engine::dateIsUnspecifiedProvider).set(true);
                 });
       },
       true});
  shots.push_back({"day-unscheduled",
                   [](Stage& stage) {
                     dayPage(stage, std::string(pages::routes::kMyTask),
                             [](state::ProviderContainer& container) {
                               container.notifier(engine::dateIsUnspecifiedProvider).set(true);
                             });
                   },
                   false});
  shots.push_back({"day-filtered",
                   [](Stage& stage) {
                     dayPage(stage, std::string(pages::routes::kHome),
                             [](state::ProviderContainer& container) {
                               model::SearchModel query;
                               // Of the tasks seeded for today, only the weekly report contains
                               // this word.
                               query.keyword = "report";
                               container.notifier(engine::filterProvider).set(query);
                             });
                   },
                   false});
  // A task in the trash, its purge chosen from the row's menu: the question before it goes. The
  // task is taken out again after the shot.
  shots.push_back(
      {"day-trash-purge-question",
       [](Stage& stage) {
         data::AppDatabase& database = stage.database.database();
         model::Task trashed;
         trashed.content = "Old errand 旧差事";
         trashed.date = today();
         // By position this comes before today's seeded tasks, which start at 1024.
         trashed.seq = 1;
         trashed.deleted = true;
         trashed.createdAt = model::DateTime::nowUtc();
         const model::UuidBytes uuid = data::IndependentTasksDao(database).insertTask(trashed);
         // The same kind of clean-up as for the unscheduled crowd, for a single uuid.
         stage.keep.push_back(std::shared_ptr<void>(nullptr, [&database, uuid](void*) {
           database.transaction([&] {
             data::GlobalOrdersDao(database).deleteOrders(model::TaskType::task, {uuid});
             database.execute("DELETE FROM independent_tasks WHERE uuid = ?", uuid);
           });
         }));
         pages::MyDayPage* page = dayPage(stage, std::string(pages::routes::kHome),
                                          [](state::ProviderContainer& container) {
                                            model::SearchModel query;
                                            // Asks for deleted tasks too, since the lookup below
                                            // has to find the trashed one in the list.
                                            query.includeDeleted = true;
                                            container.notifier(engine::filterProvider).set(query);
                                          });
         // Looked up by uuid, so the scene does not depend on where the task is listed. A negative
         // row means no page or no such row, and the scene then ends without the question.
         const int row = page ? page->list()->model()->rowOfItem(uuid) : -1;
         if (row >= 0) {
           focusRow(page, row);
           // Nobody answers the question, so the task is still stored when the clean-up removes
           // it.
           page->list()->runAction(row, engine::RowAction::purge);
         }
       },
       true});
  shots.push_back({"day-selector",
                   [](Stage& stage) {
                     if (pages::MyDayPage* page =
                             dayPage(stage, std::string(pages::routes::kHome))) {
                       page->openDaySelector();
                     }
                   },
                   true});
  shots.push_back(
      {"multiselect-none",
       [](Stage& stage) { multiSelectPage(stage, std::string(pages::routes::kHome), {}); }, false});
  shots.push_back({"multiselect-some",
                   [](Stage& stage) {
                     // The numbers count from 0 over the rows of the loaded list.
                     multiSelectPage(stage, std::string(pages::routes::kHome), {2, 4, 5});
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
