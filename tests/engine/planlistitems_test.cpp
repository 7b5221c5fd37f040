/*
 * Checks the texts and states that the plan list is drawn from, in Chinese and English. Small
 * helpers build plans in memory, and the tested functions turn them into status lines, row states,
 * footers, menu entries and page titles. No database is involved: nested sub-plans and parent
 * links are set by hand, and a test that needs distinct uuids sets them itself.
 */
#include "engine/planlistitems.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/applocalizations.h"
#include "services/datelocalenamesbuilder.h"

// A namespace of its own: the engine tests are built as one unit, and these helpers' short names
// are taken there.
namespace qm::engine::planrows {
namespace {

using model::Json;
using model::Plan;
using model::PlanCatg;
using model::PlanModel;
using model::TriggerModel;
using model::UuidBytes;
using V = std::vector<std::string>;
using namespace std::chrono_literals;

const services::AppLocalizations& zh() {
  return services::lookupAppLocalizations("zh");
}
const services::AppLocalizations& en() {
  return services::lookupAppLocalizations("en");
}

// The other fifteen bytes are 0x22, so no id made here is the zero uuid, which the status cases
// treat as "no parent".
UuidBytes id(std::uint8_t last) {
  std::vector<std::uint8_t> bytes(16, 0x22);
  bytes.back() = last;
  return UuidBytes(bytes);
}

// All plans from here share id(1), which does no harm until something matches plans by uuid.
Plan plan(const std::string& desc) {
  return Plan::create(PlanModel::create(Json(desc)), id(1));
}

// Replaces the whole style, so any other style value, such as a colour, has to be set afterwards.
// It also makes sure that a style exists.
Plan withTimeTaken(Plan p, model::Duration taken) {
  model::StyleModel style;
  style.timeTaken = taken;
  p.model.style = style;
  return p;
}

struct StatusCase {
  const char* name;
  Plan plan;
  std::string zh;
  std::string en;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
  return out << c.name;
}

// Takes the plan by value and returns the changed copy, so a case can be written as one
// expression. The edit is a plain function pointer, which accepts only lambdas without captures.
Plan edited(Plan p, void (*edit)(Plan&)) {
  edit(p);
  return p;
}

// The cases follow the order in which the status is decided: closed first, then a sleep above
// zero, then the triggers. Without triggers it depends on nesting: sub-plans, then a parent, then
// the missing-trigger text. Only the first trigger is described, and an ellipsis stands for the
// rest. A date list that mixes forms falls back to one English sentence in both languages. A
// non-empty except list is added after a bar.
const StatusCase kStatusCases[] = {
    {"closed wins over sleep",
     edited(plan("a"),
            [](Plan& p) {
              p.model.off = true;
              p.model.sleep = 2;
              p.model.trigger = {TriggerModel::dateRP(V{"Tues"})};
            }),
     "计划已关闭", "the plan is closed"},
    {"sleep of two skips two runs",
     edited(plan("a"),
            [](Plan& p) {
              p.model.sleep = 2;
              p.model.trigger = {TriggerModel::dateRP(V{"Tues"})};
            }),
     "跳过接下来的 2 次执行", "skip next 2 runs"},
    {"an easy first trigger is described in the language",
     edited(plan("a"), [](Plan& p) { p.model.trigger = {TriggerModel::dateRP(V{"Tues"})}; }),
     "每周的星期二", "every week on Tuesday"},
    {"sleep zero and two triggers mark the more",
     edited(plan("a"),
            [](Plan& p) {
              p.model.sleep = 0;
              p.model.trigger = {TriggerModel::dateRP(V{"15"}), TriggerModel::dateRP(V{"Mon"})};
            }),
     "每个月15号……", "every month on day 15…"},
    {"a trigger of no easy form has its plain sentence",
     edited(plan("a"),
            [](Plan& p) {
              p.model.trigger = {TriggerModel::dateRP(V{"2024-3-14", "Mon"})};
            }),
     "every 2024-3-14, Mon", "every 2024-3-14, Mon"},
    {"a top plan without triggers or subs misses one", plan("a"), "缺少触发器", "Missing trigger"},
    {"a top plan with sub-plans is triggered by them", plan("a").copyWithSubs({plan("child")}),
     "由子计划触发", "Triggered by sub-plans"},
    {"a sub-plan without triggers follows its parent",
     edited(plan("a"), [](Plan& p) { p.link.parentId = id(9); }), "在父计划被触发时",
     "when parent plan is triggered"},
    {"a zero parent link is no parent",
     edited(plan("a"), [](Plan& p) { p.link.parentId = UuidBytes::zero(); }), "缺少触发器",
     "Missing trigger"},
    {"an empty except list adds nothing", edited(plan("a"), [](Plan& p) { p.model.except = V{}; }),
     "缺少触发器", "Missing trigger"},
    {"the except list follows a bar",
     edited(plan("a"),
            [](Plan& p) {
              p.model.except = V{"x", "y"};
            }),
     "缺少触发器 | 排除：x, y", "Missing trigger | except: x, y"},
};

class PlanStatusLine : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PlanStatusLine, InChineseAndEnglish) {
  const StatusCase& c = GetParam();
  // The texts and the date names must be of the same language, as a trigger's sentence is made
  // from both.
  EXPECT_EQ(planStatusText(c.plan, zh(), services::buildDateLocaleNames("zh")), c.zh);
  EXPECT_EQ(planStatusText(c.plan, en(), services::buildDateLocaleNames("en")), c.en);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlanStatusLine, ::testing::ValuesIn(kStatusCases));

// The plan's own time counts only if it is above zero. Here it is 0, so the sub-plans are added
// up: 15 and 10 give 25, while the -5 and the plan without a time are skipped. If no positive time
// is found the result is none, not zero.
TEST(PlanEffectiveTimeTaken, IsTheOwnPositiveTimeElseTheSubPlansPositiveSum) {
  EXPECT_EQ(planEffectiveTimeTaken(withTimeTaken(plan("a"), 20min)), 20min);
  EXPECT_EQ(planEffectiveTimeTaken(plan("a")), std::nullopt);
  const Plan parent =
      withTimeTaken(plan("a"), 0min)
          .copyWithSubs({withTimeTaken(plan("b"), 15min), withTimeTaken(plan("c"), -5min),
                         plan("d"), withTimeTaken(plan("e"), 10min)});
  EXPECT_EQ(planEffectiveTimeTaken(parent), 25min);
  const Plan onlyZeros = plan("a").copyWithSubs({withTimeTaken(plan("b"), 0min)});
  EXPECT_EQ(planEffectiveTimeTaken(onlyZeros), std::nullopt);
}

TEST(PlanRowState, ALivePlanOffersDeleteAndCopyAndShowsItsRuns) {
  Plan p = withTimeTaken(plan("Stretch"), 90s);
  p.model.tag = {"home", "gym"};
  p.model.off = true;
  // This may go through the style without a check only because withTimeTaken has just created one.
  p.model.style->color = model::Color{0xFF112233};
  const PlanRowState state =
      planRowState(p, false, false, en(), services::buildDateLocaleNames("en"));
  EXPECT_EQ(state.title, "Stretch");
  EXPECT_FALSE(state.struckThrough);
  // Half strength comes from the closed plan, not from deletion, which has its own strike-through.
  EXPECT_TRUE(state.halfStrength);
  EXPECT_EQ(state.fill, model::Color{0xFF112233});
  EXPECT_EQ(state.durationText, "1m30s");
  EXPECT_EQ(state.status, "the plan is closed");
  EXPECT_EQ(state.tagsText, "tags: home, gym");
  EXPECT_EQ(state.actions, (std::vector<PlanRowActionEntry>{{PlanRowAction::remove, "Delete", true},
                                                            {PlanRowAction::copy, "Copy", false}}));
  // The fraction differs with the kind of row: 0.4 for a live plan, 0.5 for a deleted one, though
  // both offer two actions.
  EXPECT_DOUBLE_EQ(state.actionsFraction, 0.4);
}

TEST(PlanRowState, ADeletedPlanIsStruckThroughAndOffersPurgeAndRestore) {
  Plan p = plan("Stretch");
  p.deleted = true;
  const PlanRowState state =
      planRowState(p, false, false, zh(), services::buildDateLocaleNames("zh"));
  EXPECT_TRUE(state.struckThrough);
  // Missing time and tags come out as none rather than as empty texts or a bare "tags:" label.
  EXPECT_EQ(state.durationText, std::nullopt);
  EXPECT_EQ(state.tagsText, std::nullopt);
  EXPECT_EQ(state.actions,
            (std::vector<PlanRowActionEntry>{{PlanRowAction::purge, "永久删除", true},
                                             {PlanRowAction::restore, "恢复", false}}));
  EXPECT_DOUBLE_EQ(state.actionsFraction, 0.5);
}

// The two flags are chosen and then selection mode. In this mode the list of actions is empty,
// whether or not the row is chosen.
TEST(PlanRowState, SelectionModeHasTheCheckAndNoActions) {
  const PlanRowState chosen =
      planRowState(plan("a"), true, true, en(), services::buildDateLocaleNames("en"));
  EXPECT_TRUE(chosen.selectionMode);
  EXPECT_TRUE(chosen.chosen);
  EXPECT_TRUE(chosen.actions.empty());
  // Empty date names are enough here, since this plan has no trigger to describe and only the
  // chosen flag is read.
  EXPECT_FALSE(planRowState(plan("a"), false, true, en(), {}).chosen);
}

TEST(PlanTreeFooter, CountsPlansAndSubPlans) {
  const Plan parent = plan("p").copyWithSubs({plan("c1"), plan("c2")});
  Plan child = plan("c1");
  child.link.parentId = id(7);
  // Five rows in all: one holds two nested sub-plans and two carry a parent link. The footer shows
  // them as 3 and 2, not as 5.
  const std::vector<Plan> five = {parent, plan("q"), plan("r"), child, child};
  EXPECT_EQ(planTreeFooterText(five, en()), "3 Plan · 2 Sub Plans");
  EXPECT_EQ(planTreeFooterText(five, zh()), "3 计划 · 2 子计划");
  // A row with a parent link next to a plan without nested ones is counted as a plan, and the
  // sub-plan part is left out altogether.
  EXPECT_EQ(planTreeFooterText({plan("a"), child}, en()), "2 Plan");
  EXPECT_EQ(planTreeFooterText({}, en()), "0 Plan");
  EXPECT_EQ(planTreeFooterText({}, zh()), "0 计划");
}

// The child is matched to its parent by uuid, so the three plans need different ones. With the
// default search the child moves from the top level into the parent's subs, leaving 2 of 3 rows.
// The keyword then keeps only the plan whose text contains "walk".
TEST(ShownPlansOfGroup, NestsTheSubPlansAndFiltersLikeACategoryList) {
  Plan parent = plan("parent");
  parent.uuid = id(1);
  Plan child = plan("child");
  child.uuid = id(2);
  child.link.parentId = id(1);
  Plan other = plan("other walk");
  other.uuid = id(3);
  const std::vector<Plan> shown = shownPlansOfGroup({parent, child, other}, model::SearchModel{});
  ASSERT_EQ(shown.size(), 2U) << "children leave the top level by default";
  // Stops the test here if the subs are missing, because the next line dereferences them.
  ASSERT_TRUE(shown[0].subs.has_value());
  EXPECT_EQ(shown[0].subs->size(), 1U);
  model::SearchModel walk;
  walk.keyword = "walk";
  const std::vector<Plan> found = shownPlansOfGroup({parent, child, other}, walk);
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].uuid, id(3));
}

TEST(PlansMenu, OffersTheCategoryEntryAndThePlanEntriesOnlyWithPlans) {
  // Reduces the entries to their values, so the first checks deal with which entries appear and in
  // what order, apart from the language.
  const auto values = [](const std::vector<PlansMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const PlansMenuEntry& entry : entries) {
      out.push_back(entry.value);
    }
    return out;
  };
  // The first flag swaps adding a category for editing it. The second adds multi-select and
  // export, which need plans to work on; rebuild and import are there either way.
  EXPECT_EQ(values(plansMenuEntries(false, false, en())), (V{"add_category", "rebuild", "import"}));
  EXPECT_EQ(values(plansMenuEntries(true, true, en())),
            (V{"edit_category", "select_multiple", "rebuild", "import", "export"}));
  const std::vector<PlansMenuEntry> english = plansMenuEntries(false, true, en());
  const std::vector<PlansMenuEntry> chinese = plansMenuEntries(true, true, zh());
  EXPECT_EQ(english, (std::vector<PlansMenuEntry>{{"add_category", "Add Category"},
                                                  {"select_multiple", "Multi-Select"},
                                                  {"rebuild", "Clear virtual tasks"},
                                                  {"import", "Import plan"},
                                                  {"export", "Export plan"}}));
  EXPECT_EQ(chinese, (std::vector<PlansMenuEntry>{{"edit_category", "编辑分类"},
                                                  {"select_multiple", "多选"},
                                                  {"rebuild", "清空虚任务"},
                                                  {"import", "导入计划"},
                                                  {"export", "导出计划"}}));
}

// Page 0 is the overview, so a category's page is its place in the list plus one: home is second
// and gets 2. A category that is not in the list falls back to page 0, but the title is made from
// the category passed in and still shows its name.
TEST(PlansPage, TitleAndIndexFollowTheSelectedCategory) {
  PlanCatg work;
  work.uuid = id(1);
  work.name = "Work";
  PlanCatg home;
  home.uuid = id(2);
  home.name = "Home";
  PlanCatg gone;
  gone.uuid = id(3);
  gone.name = "Gone";
  const std::vector<PlanCatg> categories = {work, home};
  EXPECT_EQ(plansPageTitle(std::nullopt, en()), "My Plans");
  EXPECT_EQ(plansPageTitle(home, zh()), "计划清单 (Home)");
  EXPECT_EQ(plansPageIndex(categories, std::nullopt), 0U);
  EXPECT_EQ(plansPageIndex(categories, work), 1U);
  EXPECT_EQ(plansPageIndex(categories, home), 2U);
  EXPECT_EQ(plansPageIndex(categories, gone), 0U) << "a deleted category shows the overview";
  EXPECT_EQ(plansPageTitle(gone, en()), "My Plans (Gone)");
}

}  // namespace
}  // namespace qm::engine::planrows
