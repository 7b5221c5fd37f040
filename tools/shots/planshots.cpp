/*
 * Builds the shots of the plans page, which share one set of seeded plans. Each shot pairs a name
 * with a function over a Stage, and each function goes through plansShell, which stores the plans,
 * opens the shell on the plans route and, given an index, moves on to that category. Some then
 * take the page from plansPage to open a form on it, or call scrollToEnd to reach the bottom of
 * the list. The seeding has to come first, so that the plans are stored before a page is built.
 */
#include "tools/shots/planshots.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "engine/planproviders.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/plans/planspage.h"
#include "state/providercontainer.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Plans of every look in the seeded categories, once per database: sub-plans, triggers of the
// easy forms and of none, tags, a colour, a closed plan, one in the trash.
void seedPlans(ShotDatabase& shots) {
  // Keyed by the address of the ShotDatabase and kept for the whole process: insert() reports
  // false for a database met before, so a second shot over it adds no duplicates.
  static std::set<const ShotDatabase*> seeded;
  if (!seeded.insert(&shots).second) {
    return;
  }
  data::AppDatabase& database = shots.database();
  const data::PlanInfosDao plans(database);
  const std::vector<model::PlanCatg> categories = data::PlanCategoriesDao(database).getCategories();
  // An index past the end gives no category instead of reading out of range, so a database with
  // fewer than three categories still gets its plans, some of them without a category.
  const auto categoryAt = [&](std::size_t i) -> std::optional<model::UuidBytes> {
    return i < categories.size() ? std::optional<model::UuidBytes>(categories[i].uuid)
                                 : std::nullopt;
  };
  struct Seed {
    const char* desc;
    std::optional<model::UuidBytes> category;
    std::vector<model::TriggerModel> triggers;
    V tags;
    std::optional<model::Duration> taken;
    std::optional<std::uint32_t> colour;
    bool off;
  };
  // Returns the id from insertPlan, so that a later call can name the new plan as its parent. seq
  // is passed by hand, which lets sub-plans be numbered between their parent and the next plan.
  const auto add = [&](const Seed& seed, std::int64_t seq,
                       std::optional<model::UuidBytes> parent = std::nullopt) {
    model::PlanModel definition = model::PlanModel::create(model::Json(seed.desc), seed.tags);
    definition.trigger = seed.triggers;
    definition.off = seed.off;
    // The style is attached when there is a duration or a colour to hold; a seed with neither
    // leaves the definition's style as create() made it.
    if (seed.taken || seed.colour) {
      model::StyleModel style;
      style.timeTaken = seed.taken;
      if (seed.colour) {
        style.color = model::Color{*seed.colour};
      }
      definition.style = style;
    }
    return plans.insertPlan(model::Plan::create(definition, model::UuidBytes::zero(), seq, parent,
                                                std::nullopt, model::DateTime::nowUtc(),
                                                seed.category));
  };
  using T = model::TriggerModel;
  add({"Plan the week 规划一周",
       std::nullopt,
       {T::dateRP(V{"Sun"})},
       {},
       30min,
       std::nullopt,
       false},
      10);
  // Stored before its two sub-plans, because they need its id. Their seq of 5100 and 5200 lies
  // between this plan's 5000 and the 5300 of the next one in the category. It also has two
  // triggers, a weekday and a day of the month.
  const model::UuidBytes report = add({"Weekly report 周报",
                                       categoryAt(0),
                                       {T::dateRP(V{"Fri"}), T::dateRP(V{"15"})},
                                       {"writing", "团队"},
                                       std::nullopt,
                                       std::nullopt,
                                       false},
                                      5000);
  add({"Collect numbers 收集数据", categoryAt(0), {}, {}, 20min, std::nullopt, false}, 5100,
      report);
  add({"Write the summary 写总结", categoryAt(0), {}, {}, 40min, std::nullopt, false}, 5200,
      report);
  // The one seed whose trigger comes from advancedRP; the others with a trigger use dateRP.
  add({"Inbox zero 清空收件箱",
       categoryAt(0),
       {T::advancedRP("3day")},
       {},
       15min,
       0xFF1565C0U,
       false},
      5300);
  // The one seed with off set, which makes it the closed plan that the colours shot of category 1
  // shows.
  add({"Deep clean 大扫除",
       categoryAt(1),
       {T::dateRP(V{"3-14"})},
       {"家务"},
       2h,
       std::nullopt,
       true},
      6000);
  add({"Pay the rent 交房租",
       categoryAt(1),
       {T::dateRP(V{"1"})},
       {},
       std::nullopt,
       0xFFFFD54FU,
       false},
      6100);
  add({"Stretch 拉伸", categoryAt(2), {T::dateRP(V{"day"})}, {"gym"}, 10min, std::nullopt, false},
      7000);
  // Descriptions and tags at the length bound: the rows show two lines of each and "…".
  std::string english;
  std::string chinese;
  // The sentence is 80 characters with its final space, so 1,250 rounds reach exactly 100,000.
  while (english.size() < 100'000) {
    english += "Read one more chapter of the long novel before bed, then write a line about it. ";
  }
  // Counted in bytes: the sentence has 20 characters of 3 bytes each in UTF-8, 60 in total. The
  // loop ends after 4,999 rounds at 299,940 bytes, or 99,980 characters, one sentence below
  // 300,000 bytes, and no character is cut in half.
  while (chinese.size() < 300'000 - 60) {
    chinese += "睡前再读一章长篇小说，然后写一句读后感。";
  }
  english.resize(100'000);
  // The first 6,000 bytes, which are 2,000 characters of 3 bytes or 100 whole sentences. A length
  // that is no multiple of 3 would split a character and leave invalid UTF-8.
  const std::string longTag = chinese.substr(0, 3 * 2'000);
  add({english.c_str(),
       categoryAt(2),
       {T::dateRP(V{"day"})},
       {"reading", longTag},
       45min,
       std::nullopt,
       false},
      7100);
  add({chinese.c_str(), categoryAt(2), {T::dateRP(V{"Sat"})}, {}, std::nullopt, 0xFF2E7D32U, false},
      7200);
}

// Without a category the shell stays on the overview. An index beyond the stored categories does
// the same, since the range check skips the navigation.
ShellStage plansShell(Stage& stage, std::optional<std::size_t> category) {
  seedPlans(stage.database);
  ShellStage shell = showShell(stage, std::string(pages::routes::kPlans));
  if (category) {
    const std::vector<model::PlanCatg> categories =
        data::PlanCategoriesDao(stage.database.database()).getCategories();
    if (*category < categories.size()) {
      // The selection is set before the route changes, so the two already name the same category
      // when the category's location is opened.
      shell.container.notifier(engine::selectedCatgProvider).set(categories[*category]);
      shell.router.go(pages::routes::categoryLocation(categories[*category].uuid));
    }
  }
  return shell;
}

pages::PlansPage* plansPage(const ShellStage& shell) {
  // Null when the current page is of another type, which is why callers test the result before
  // they use it.
  return qobject_cast<pages::PlansPage*>(shell.window.pages()->currentPage());
}

// The shown list scrolled to its end, once its rows are laid out: what lies under the add button.
void scrollToEnd(const ShellStage& shell) {
  // A scroll bar's maximum is known once the content has been laid out, and layout requests arrive
  // as events. Several passes let events that were posted while handling others run too.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
  for (auto* area : shell.window.findChildren<QScrollArea*>()) {
    // The search covers the whole window, so scroll areas on hidden pages turn up as well and are
    // left where they are.
    if (area->isVisible()) {
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
  }
}

}  // namespace

// Only collects the functions; seeding and navigation happen when a shot's function is called.
std::vector<Shot> planShots() {
  std::vector<Shot> shots;
  shots.push_back({"plans-overview", [](Stage& stage) { plansShell(stage, std::nullopt); }, true});
  shots.push_back({"plans-category", [](Stage& stage) { plansShell(stage, 0); }, false});
  shots.push_back({"plans-overview-end",
                   [](Stage& stage) { scrollToEnd(plansShell(stage, std::nullopt)); }, false});
  shots.push_back(
      {"plans-category-end", [](Stage& stage) { scrollToEnd(plansShell(stage, 0)); }, false});
  // Plans whose description and tags are 100,000 characters long, in two lines each.
  shots.push_back({"plans-category-long", [](Stage& stage) { plansShell(stage, 2); }, true});
  // A closed plan at half strength and a light colour with dark text.
  shots.push_back({"plans-category-colours", [](Stage& stage) { plansShell(stage, 1); }, true});
  // Index 0 for the shell and front() for the editor come from the same query, so the category
  // being edited is the one listed behind it.
  shots.push_back({"plans-category-editor",
                   [](Stage& stage) {
                     ShellStage shell = plansShell(stage, 0);
                     if (pages::PlansPage* page = plansPage(shell)) {
                       const std::vector<model::PlanCatg> categories =
                           data::PlanCategoriesDao(stage.database.database()).getCategories();
                       page->openCategoryEditor(categories.front().uuid);
                     }
                   },
                   true});
  // Starts from the overview, unlike the new-plan and multi-select shots, which start with the
  // first category selected.
  shots.push_back({"plans-import",
                   [](Stage& stage) {
                     ShellStage shell = plansShell(stage, std::nullopt);
                     if (pages::PlansPage* page = plansPage(shell)) {
                       page->openImport();
                     }
                   },
                   false});
  shots.push_back({"plans-new",
                   [](Stage& stage) {
                     ShellStage shell = plansShell(stage, 0);
                     if (pages::PlansPage* page = plansPage(shell)) {
                       page->openNewPlan();
                     }
                   },
                   false});
  shots.push_back({"plans-select",
                   [](Stage& stage) {
                     ShellStage shell = plansShell(stage, 0);
                     if (pages::PlansPage* page = plansPage(shell)) {
                       page->openMultiSelect();
                     }
                   },
                   false});
  return shots;
}

}  // namespace qm::shots
