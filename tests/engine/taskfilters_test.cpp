/*
 * Checks filterTaskWrappers on lists that nestSubItems has already shaped, which is the order the
 * code relies on: children are first nested into their parents, then the filter picks among the
 * rows. A single table of seven rows serves all the search cases, with real and potential tasks
 * mixed so that both ways of reading tags, plans and accounts are covered. A second test looks
 * inside a kept parent.
 */
#include "engine/taskfilters.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/nestsubitems.h"
#include "tests/support/uuids.h"

namespace qm::engine {
namespace {

using namespace qm::model;

using test::uuidNo;

// The optional fields are small numbers that uuidNo turns into ids, so equal numbers link rows to
// each other, to a plan or to an account.
struct Row {
  std::uint8_t id;
  std::string content;
  std::vector<std::string> tags{};
  std::optional<std::uint8_t> parent{};
  std::optional<std::uint8_t> plan{};
  std::optional<std::uint8_t> account{};
};

TaskWrapper task(const Row& row) {
  Task t;
  t.uuid = uuidNo(row.id);
  t.content = row.content;
  t.tag = row.tags;
  if (row.parent) {
    t.link.parentId = uuidNo(*row.parent);
  }
  if (row.plan) {
    t.planPk = uuidNo(*row.plan);
  }
  if (row.account) {
    t.link.progressId = uuidNo(*row.account);
  }
  return TaskWrapper::task(row.id, t);
}

// A potential task reads its tags and its account from its plan.
TaskWrapper pTask(const Row& row) {
  // The plan number is read without a check, so a row passed here must set it.
  Plan plan = Plan::create(PlanModel::create(Json(row.content), row.tags), uuidNo(*row.plan));
  // The account has to be on the plan before the wrapper is built from it; the potential task
  // itself gets none.
  if (row.account) {
    plan.link.progressId = uuidNo(*row.account);
  }
  PTask p;
  p.uuid = uuidNo(row.id);
  p.planPk = uuidNo(*row.plan);
  p.content = row.content;
  return TaskWrapper::pTask(row.id, p, plan);
}

std::vector<std::string> contents(const std::vector<TaskWrapper>& items) {
  std::vector<std::string> out;
  for (const TaskWrapper& item : items) {
    out.push_back(item.content());
  }
  return out;
}

TEST(FilterTaskWrappers, EveryCriterionThatIsSetMustHoldAndTheOrderIsKept) {
  // Row 2 is nested into row 1, while row 7 names a parent, 99, that is not in the list. Plan 90
  // and account 80 are each shared by two rows but only row 6 has both, which is what the combined
  // case singles out.
  const std::vector<TaskWrapper> items = nestSubItems({
      task({.id = 1, .content = "Milk", .tags = {"home"}}),
      task({.id = 2, .content = "buy", .parent = 1}),
      task({.id = 3, .content = "Buy bread", .tags = {"a"}, .plan = 90}),
      task({.id = 4, .content = "buy oat MILK", .tags = {"b"}, .account = 80}),
      task({.id = 5, .content = "Homework", .tags = {"homework", "ab"}}),
      pTask({.id = 6, .content = "Plan milk buy", .tags = {"a", "c"}, .plan = 90, .account = 80}),
      task({.id = 7, .content = "Orphan child", .parent = 99}),
  });
  struct Case {
    const char* what;
    SearchModel filter;
    std::vector<std::string> expected;
  };
  // "Milk" matches "buy milk" through its child "buy", whereas "Buy bread" lacks the second word.
  // The tag "work" finds nothing although "homework" contains it.
  const Case cases[] = {
      {"the default filter keeps the top level",
       SearchModel{},
       {"Milk", "Buy bread", "buy oat MILK", "Homework", "Plan milk buy"}},
      {"every word, in any order and case, a sub-item's words counting for its parent",
       SearchModel{.keyword = "buy milk"},
       {"Milk", "buy oat MILK", "Plan milk buy"}},
      {"an empty keyword and an empty tag list filter nothing",
       SearchModel{.keyword = "", .tags = std::vector<std::string>{}},
       {"Milk", "Buy bread", "buy oat MILK", "Homework", "Plan milk buy"}},
      {"any one of the tags, as whole tags; a potential task has its plan's",
       SearchModel{.tags = std::vector<std::string>{"a", "b"}},
       {"Buy bread", "buy oat MILK", "Plan milk buy"}},
      {"a tag that is part of another does not match it",
       SearchModel{.tags = std::vector<std::string>{"work"}},
       {}},
      {"made from the plan", SearchModel{.planPk = uuidNo(90)}, {"Buy bread", "Plan milk buy"}},
      {"linked to the account, a potential task through its plan",
       SearchModel{.pgrId = uuidNo(80)},
       {"buy oat MILK", "Plan milk buy"}},
      {"children at the top level too, an orphan included",
       SearchModel{.keyword = "buy", .includeChildren = true},
       {"Milk", "buy", "Buy bread", "buy oat MILK", "Plan milk buy"}},
      {"criteria combine",
       SearchModel{.keyword = "milk", .planPk = uuidNo(90), .pgrId = uuidNo(80)},
       {"Plan milk buy"}},
      {"includeDeleted is the query's, not the filter's",
       SearchModel{.includeDeleted = true},
       {"Milk", "Buy bread", "buy oat MILK", "Homework", "Plan milk buy"}},
  };
  // The same items go through each filter in turn, and the label names the case that failed.
  for (const Case& c : cases) {
    EXPECT_EQ(contents(filterTaskWrappers(items, c.filter)), c.expected) << c.what;
  }
}

TEST(FilterTaskWrappers, ASubTaskLeftOutOfTheTopLevelStaysInsideItsParent) {
  const std::vector<TaskWrapper> items = nestSubItems(
      {task({.id = 1, .content = "Shopping"}), task({.id = 2, .content = "eggs", .parent = 1})});
  const std::vector<TaskWrapper> shown = filterTaskWrappers(items, SearchModel{});
  // The child has lost its own row but is still reachable through its parent, so leaving it out of
  // the top level hides no data.
  ASSERT_EQ(shown.size(), 1U);
  ASSERT_TRUE(shown[0].subs());
  EXPECT_EQ(contents(*shown[0].subs()), std::vector<std::string>{"eggs"});
}

}  // namespace
}  // namespace qm::engine
