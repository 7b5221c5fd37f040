/*
 * Opens the plan editor on plans made in memory and sets it up for a picture. A shot names its
 * plan by a member pointer; openEditor builds the plans, shows the shell at the home location,
 * pushes an editor for the chosen one and turns the event loop before it hands the page back. Some
 * shots then expand sections, and one scrolls. Expanding has to come before scrolling, since
 * positions and the scroll range depend on the section heights.
 */
#include "tools/shots/planeditshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/plancategoriesdao.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "pages/common/expandablesection.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/stylesection.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/plancontrolssection.h"
#include "pages/plans/planeditpage.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

// The plans of the shots. They are made here and never stored, so that no other shot (a day's
// tasks, the plans page) shows them; their categories are the seeded ones.
struct ShotPlans {
  model::Plan weekly;
  model::Plan lunar;
  model::Plan sub;
  // A list of twelve descriptions, one of them 100,000 characters long.
  model::Plan lines;
};

// Makes a new set at each call with random ids, so ids from two calls do not match. Within a call
// weekly has to come before sub, which takes its id as the parent.
ShotPlans shotPlans(ShotDatabase& shots) {
  std::optional<model::UuidBytes> work;
  std::optional<model::UuidBytes> home;
  for (const model::PlanCatg& category :
       data::PlanCategoriesDao(shots.database()).getCategories()) {
    // An exact match with the seeded names. If a name changes there, the id stays empty and the
    // plan is made without a category, with no error.
    if (category.name == "Work 工作") {
      work = category.uuid;
    } else if (category.name == "Home 家") {
      home = category.uuid;
    }
  }
  const auto make = [](const char* json, std::optional<model::UuidBytes> category,
                       std::optional<model::UuidBytes> parent, std::int64_t seq) {
    return model::Plan::create(model::PlanModel::fromJson(model::Json::parse(json)),
                               model::UuidBytes::random(), seq, parent, std::nullopt,
                               model::DateTime::nowUtc(), category);
  };
  ShotPlans out;
  out.weekly = make(R"({"desc":"Weekly review 每周回顾",
      "trigger":[{"pattern":"DateRP","every":["Mon"]},
                 {"pattern":"AdvancedRP","every":"2week","on":"Fri"}],
      "match":"any","tag":["review","周计划"],"at":"07:30","except":["2026-12-25"],
      "delay_if":["Sat"],"off":false,"sleep":1,"max_count":52,
      "style":{"time_taken":1800,"color":4283215696,"separator":" · "},
      "comment":"Look back at the week 回顾本周"})",
                    work, std::nullopt, 20480);
  out.lunar = make(R"({"desc":["Call grandma 给奶奶打电话","Visit the family 看望家人",
      "Send mooncakes 寄月饼"],"index":2,
      "trigger":[{"pattern":"DateRP","every":["农历8-15"]}],
      "tag":["family 家人"],"at":"sunset","off":false,"comment":""})",
                   home, std::nullopt, 21504);
  out.sub = make(R"({"desc":"Tidy the desk 整理桌面","trigger":[],"tag":["review"],"off":false,
      "style":{"time_taken":600},"comment":""})",
                 work, out.weekly.uuid, 22528);
  model::Json lines = model::Json::array();
  const char* kLines[] = {"Read a chapter 读一章",      "Write three pages 写三页",
                          "Practise scales 练音阶",     "Walk 5 km 步行五公里",
                          "Call a friend 给朋友打电话", "Learn ten words 背十个单词"};
  // Two rounds over six texts give twelve entries; the suffix keeps the second round distinct, as
  // in "Walk 5 km 步行五公里 · 2".
  for (int round = 0; round < 2; ++round) {
    for (const char* line : kLines) {
      lines.push_back(std::string(line) + (round == 0 ? "" : " · 2"));
    }
  }
  std::string longLine;
  // Sizes here are UTF-8 bytes. The sentence takes 92, so the loop stops after 1,087 copies, and
  // the cut below keeps 1,086 whole ones (99,912 bytes) plus 88 bytes: 64 of English and eight
  // Chinese characters of three bytes. It thus ends between two characters; another sentence or
  // limit could split one and leave invalid UTF-8.
  while (longLine.size() < 100'000) {
    longLine +=
        "Sort the photos of the trip by day and write a caption for each 把旅行照片按天整理 ";
  }
  // Replaces the third entry, so the list still has twelve.
  lines[2] = longLine.substr(0, 100'000);
  model::PlanModel listed = model::PlanModel::create(std::move(lines));
  listed.index = 3;
  listed.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
  out.lines = model::Plan::create(listed, model::UuidBytes::random(), 23552, std::nullopt,
                                  std::nullopt, model::DateTime::nowUtc(), home);
  return out;
}

// The member pointer lets the shot list name a plan without building one until the shot runs. The
// chosen plan is copied out of a temporary set and the rest are dropped.
pages::PlanEditPage* openEditor(Stage& stage, model::Plan ShotPlans::*which) {
  const model::Plan plan = shotPlans(stage.database).*which;
  ShellStage shell = showShell(stage, std::string(pages::routes::kHome));
  // The builder holds its own copy of the plan, so it does not depend on this function's local.
  shell.router.pushPage([plan](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
    return new pages::PlanEditPage(context, plan);
  });
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
  }
  // Null when the current page is not a plan editor, so callers that go on to use the page test it
  // first.
  return qobject_cast<pages::PlanEditPage*>(shell.window.pages()->currentPage());
}

// Scrolls the body so that the widget stands at the top of the editor.
void scrollTo(pages::PlanEditPage* page, QWidget* target) {
  // Lets the layout catch up with a section expanded just before; otherwise the position read
  // below could be the old one.
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
  }
  if (auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("editorBodyArea"))) {
    // The position is measured within the scrolled body, so the current scroll does not matter.
    // setValue clamps to the bar's range: in a body of 1600 pixels with 700 visible the maximum is
    // 900, so a target at 1200 ends up 300 below the top.
    scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y());
  }
}

}  // namespace

std::vector<Shot> planEditShots() {
  std::vector<Shot> shots;
  shots.push_back(
      {"plan-edit-weekly", [](Stage& stage) { openEditor(stage, &ShotPlans::weekly); }, true});
  shots.push_back(
      {"plan-edit-lunar", [](Stage& stage) { openEditor(stage, &ShotPlans::lunar); }, false});
  shots.push_back({"plan-edit-subplan",
                   [](Stage& stage) {
                     if (auto* page = openEditor(stage, &ShotPlans::sub)) {
                       page->relationship()->section()->setExpanded(true);
                       page->style()->section()->setExpanded(true);
                     }
                   },
                   false});
  shots.push_back(
      {"plan-edit-lines", [](Stage& stage) { openEditor(stage, &ShotPlans::lines); }, true});
  shots.push_back({"plan-edit-lines-expanded",
                   [](Stage& stage) {
                     if (auto* page = openEditor(stage, &ShotPlans::lines)) {
                       page->descriptionEditor()->setExpanded(true);
                       // The box opens over 200 ms.
                       QElapsedTimer opening;
                       opening.start();
                       // The clock ends the wait, not a number of turns: 20 is the most
                       // milliseconds one call may take, and it returns sooner when nothing is
                       // pending. Waiting 400 ms leaves the animation twice its length.
                       while (opening.elapsed() < 400) {
                         QApplication::processEvents(QEventLoop::AllEvents, 20);
                       }
                     }
                   },
                   true});
  shots.push_back({"plan-edit-controls",
                   [](Stage& stage) {
                     if (auto* page = openEditor(stage, &ShotPlans::weekly)) {
                       page->controls()->section()->setExpanded(true);
                       scrollTo(page, page->controls());
                     }
                   },
                   true});
  return shots;
}

}  // namespace qm::shots
