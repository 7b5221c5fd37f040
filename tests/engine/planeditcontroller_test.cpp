/*
 * Checks the state behind a plan editor: a draft model, a selected category and two links, held
 * beside the plan the controller received. Edits go in through setters; hasChanges compares the
 * result with the received plan, and validate judges the draft and its parent link. markSaved
 * turns the edits into the new received plan, and forCopy builds a second controller from whatever
 * that plan is at the time. The tests share one stored plan, and numbered uuids show which part of
 * it moved.
 */
#include "engine/planeditcontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/jsonread.h"
#include "tests/support/uuids.h"

namespace qm::engine {
namespace {

using test::uuidNo;

// The name follows from the number, so two calls with the same number give equal categories, which
// the notification and copy tests rely on.
model::PlanCatg category(std::uint8_t last) {
  model::PlanCatg value;
  value.uuid = uuidNo(last);
  value.name = "category " + std::to_string(last);
  return value;
}

// A stored plan in category 3 whose links point at plan 5 and account 6.
model::Plan storedPlan() {
  // The 40 is the seq that the copy test expects to become 42. The two uuids after it are the
  // parent and the progress link, in that order.
  return model::Plan::create(model::PlanModel::create(model::Json("Read a chapter")), uuidNo(9), 40,
                             uuidNo(5), uuidNo(6), model::DateTime(), uuidNo(3));
}

// One edit made on a fresh controller and whether it should count as a change. The edit is a
// function, so a case can make several calls in a row.
struct ChangeCase {
  std::string name;
  std::function<void(PlanEditController&)> edit;
  bool changed;
  // GoogleTest finds this by argument lookup and prints the name; without it a failure would show
  // the raw bytes of the struct.
  friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
};

class PlanHasChanges : public ::testing::TestWithParam<ChangeCase> {};

// The controller starts with the category the plan already has, so a change can come only from the
// case's own edit.
TEST_P(PlanHasChanges, LooksAtTheModelTheCategoryAndBothLinks) {
  PlanEditController controller(storedPlan(), category(3));
  GetParam().edit(controller);
  EXPECT_EQ(controller.hasChanges(), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PlanHasChanges,
    ::testing::Values(
        ChangeCase{"Nothing", [](PlanEditController&) {}, false},
        ChangeCase{"TheModel",
                   [](PlanEditController& c) {
                     auto next = c.value();
                     next.tag = {"home"};
                     c.setValue(next);
                   },
                   true},
        ChangeCase{"AnotherCategory",
                   [](PlanEditController& c) { c.setSelectedCategory(category(4)); }, true},
        ChangeCase{"NoCategory", [](PlanEditController& c) { c.setSelectedCategory(std::nullopt); },
                   true},
        ChangeCase{"AnEqualCategoryOfAnotherName",
                   [](PlanEditController& c) {
                     // The plan stores only the category's uuid, so a selected category with the
                     // same uuid and another name leaves nothing to save.
                     auto same = category(3);
                     same.name = "renamed";
                     c.setSelectedCategory(same);
                   },
                   false},
        ChangeCase{"TheParentLink",
                   [](PlanEditController& c) {
                     // The progress link repeats the stored 6 here, and the next case repeats the
                     // parent 5, so each case proves that one link alone is enough.
                     c.setLink(model::LinkModel{.parentId = uuidNo(7), .progressId = uuidNo(6)});
                   },
                   true},
        ChangeCase{"TheProgressLink",
                   [](PlanEditController& c) {
                     c.setLink(model::LinkModel{.parentId = uuidNo(5), .progressId = std::nullopt});
                   },
                   true},
        ChangeCase{"TheSameLinksAgain",
                   [](PlanEditController& c) {
                     c.setLink(model::LinkModel{.parentId = uuidNo(5), .progressId = uuidNo(6)});
                   },
                   false},
        ChangeCase{"TheModelChangedAndBack",
                   [](PlanEditController& c) {
                     // hasChanges compares values and keeps no "was touched" mark: putting the
                     // empty tag list back makes the draft unchanged again.
                     auto next = c.value();
                     next.tag = {"home"};
                     c.setValue(next);
                     next.tag = {};
                     c.setValue(next);
                   },
                   false}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(PlanEditController, TheChangeTestComparesWithTheReceivedPlanNotTheLoadedModel) {
  // A controller made from an editor state whose model differs from its plan's starts changed.
  PlanEditorState state{.plan = storedPlan(),
                        .selectedCategory = category(3),
                        .parentId = uuidNo(5),
                        .progressId = uuidNo(6),
                        .model = model::PlanModel::create(model::Json("other"))};
  // initial() is the model the editor was loaded with, "other", while hasChanges measures against
  // the plan, "Read a chapter". That is why initial() equals value() here and the controller still
  // reports a change.
  const PlanEditController controller(state);
  EXPECT_TRUE(controller.hasChanges());
  EXPECT_EQ(controller.initial(), controller.value());
}

// The first setLink passes the links already held and still notifies. setSelectedCategory stays
// silent for the category already selected, so the count goes 1, 2, 2, 3.
TEST(PlanEditController, LinksAlwaysNotifyACategoryOnlyWhenItChanges) {
  PlanEditController controller(storedPlan(), category(3));
  int notified = 0;
  auto listening = controller.addListener([&] { ++notified; });
  controller.setLink(model::LinkModel{.parentId = uuidNo(5), .progressId = uuidNo(6)});
  EXPECT_EQ(notified, 1);
  // Passing no link model clears both links at once.
  controller.setLink(std::nullopt);
  EXPECT_EQ(controller.parentId(), std::nullopt);
  EXPECT_EQ(controller.progressId(), std::nullopt);
  EXPECT_EQ(notified, 2);
  controller.setSelectedCategory(category(3));
  EXPECT_EQ(notified, 2);
  controller.setSelectedCategory(category(4));
  EXPECT_EQ(notified, 3);
}

TEST(PlanEditController, ValidatesTheDraft) {
  PlanEditController controller(storedPlan(), std::nullopt);
  EXPECT_TRUE(controller.validate().empty());
  auto next = controller.value();
  // An empty text is not a valid tag. The controller passes on the messages of the model itself,
  // hence the comparison with next.validate().
  next.tag = {""};
  controller.setValue(next);
  EXPECT_EQ(controller.validate(), next.validate());
  EXPECT_FALSE(controller.validate().empty());
}

// One form of the description JSON with what each of the four readers returns for it. A reader
// that does not fit the form gives the text "error behavior" instead of throwing.
struct DescCase {
  std::string name;
  model::Json desc;
  bool isList;
  std::string single;
  std::vector<std::string> lines;
  std::string text;
  friend void PrintTo(const DescCase& c, std::ostream* out) { *out << c.name; }
};

class PlanDescriptionForms : public ::testing::TestWithParam<DescCase> {};

// The description is put straight into the plan's model, past the editor's setters, because a
// stored plan may hold forms those setters do not produce.
TEST_P(PlanDescriptionForms, ReadTheDraftsDescription) {
  model::Plan plan = storedPlan();
  plan.model.desc = GetParam().desc;
  const PlanEditController controller(plan, std::nullopt);
  EXPECT_EQ(controller.isDescList(), GetParam().isList);
  EXPECT_EQ(controller.singleDesc(), GetParam().single);
  EXPECT_EQ(controller.descLines(), GetParam().lines);
  EXPECT_EQ(controller.descText(), GetParam().text);
}

// A list counts as one only if every item is a text, and an empty list passes. With the number 2
// inside, isDescList is false and descText gives the error text, yet descLines still turns each
// item into text and returns "a" and "2".
INSTANTIATE_TEST_SUITE_P(
    Descriptions, PlanDescriptionForms,
    ::testing::Values(
        DescCase{"AText", model::Json("walk"), false, "walk", {"error behavior"}, "walk"},
        DescCase{"AListOfTexts",
                 model::Json::array({"a", "b", "c"}),
                 true,
                 "error behavior",
                 {"a", "b", "c"},
                 "a\nb\nc"},
        DescCase{"AnEmptyList", model::Json::array(), true, "error behavior", {}, ""},
        DescCase{"AListWithANumber",
                 model::Json::array({"a", 2}),
                 false,
                 "error behavior",
                 {"a", "2"},
                 "error behavior"},
        DescCase{"ANumber",
                 model::Json(3),
                 false,
                 "error behavior",
                 {"error behavior"},
                 "error behavior"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(PlanDescriptionMode, ARoundTripJoinsTheLinesIntoOneItemAndDropsTheIndex) {
  model::Plan plan = storedPlan();
  plan.model.desc = model::Json::array({"a", "b", "c"});
  plan.model.index = 2;
  PlanEditController controller(plan, std::nullopt);
  // Index 2 fits the list of three, so the draft is valid before the switch and a later message
  // could come only from toggling.
  ASSERT_TRUE(controller.validate().empty());

  controller.toggleDescMode();
  EXPECT_EQ(controller.value().desc, model::JsonValue(model::Json("a\nb\nc")));
  EXPECT_EQ(controller.value().index, std::nullopt);
  // The index would point into a list that is gone, and would block Save.
  EXPECT_TRUE(controller.validate().empty());

  // The way back does not split at the line breaks: the joined text becomes the single item of a
  // new list, so three items end as one.
  controller.toggleDescMode();
  EXPECT_EQ(controller.value().desc, model::JsonValue(model::Json::array({"a\nb\nc"})));
  EXPECT_TRUE(controller.isDescList());

  // Neither a text nor a list of texts: nothing to switch, nobody told.
  plan.model.desc = model::Json::array({"a", 2});
  PlanEditController mixed(plan, std::nullopt);
  int notified = 0;
  auto listening = mixed.addListener([&] { ++notified; });
  mixed.toggleDescMode();
  EXPECT_EQ(mixed.value(), plan.model);
  EXPECT_EQ(notified, 0);
}

// Each line is trimmed, the wide space U+3000 included, and blank lines are dropped, so five
// pieces of input leave "a" and "b". Unlike toggling, this edit leaves the index alone. With only
// blank lines the description becomes an empty list, which still counts as a list and keeps the
// editor in list mode.
TEST(PlanDescriptionMode, LinesAreTrimmedEmptyOnesDroppedAndTheIndexKept) {
  model::Plan plan = storedPlan();
  plan.model.desc = model::Json::array({"old"});
  plan.model.index = 1;
  PlanEditController controller(plan, std::nullopt);
  controller.setDescFromLines("a\n\n  b \u3000\n");
  EXPECT_EQ(controller.value().desc, model::JsonValue(model::Json::array({"a", "b"})));
  EXPECT_EQ(controller.value().index, 1);
  controller.setDescFromLines("\n \n");
  EXPECT_EQ(controller.value().desc, model::JsonValue(model::Json::array()));
  EXPECT_TRUE(controller.isDescList());
}

TEST(PlanEditController, RefusesThePlanItselfOrASubPlanAsItsParent) {
  // The stored plan is 9; 12 and 13 are below it.
  PlanEditController controller(storedPlan(), std::nullopt);
  // The controller is told the plans below it by its caller. Plan 13 is refused as a parent
  // because it is in this set, plan 9 because it is the edited plan itself.
  controller.setSubPlans({uuidNo(12), uuidNo(13)});
  struct Case {
    std::optional<model::UuidBytes> parent;
    bool refused;
  };
  const Case cases[] = {
      {uuidNo(5), false}, {std::nullopt, false}, {uuidNo(9), true}, {uuidNo(13), true}};
  for (const Case& c : cases) {
    controller.setLink(model::LinkModel{.parentId = c.parent, .progressId = std::nullopt});
    const auto messages = controller.validate();
    // Looks for this one message among all of them, so the result does not depend on other
    // complaints about the draft.
    EXPECT_EQ(std::find(messages.begin(), messages.end(), std::string(kParentCycleMessage)) !=
                  messages.end(),
              c.refused)
        << (c.parent ? c.parent->toString() : "none");
  }
}

// The draft's text is ignored, but the selected category 4 wins over the stored 3.
TEST(PlanForCopy, ClonesTheReceivedPlanInTheSelectedCategoryNotTheDraft) {
  PlanEditController controller(storedPlan(), category(4));
  auto next = controller.value();
  next.desc = model::Json("Edited, not saved");
  controller.setValue(next);

  const auto copy = controller.forCopy();
  EXPECT_EQ(copy->value().behavior(), "Clone - Read a chapter");
  EXPECT_EQ(copy->initial(), copy->value());
  // A zero uuid marks the copy as not stored yet; a real one comes with the insert.
  EXPECT_TRUE(copy->plan().uuid.isZero());
  EXPECT_EQ(copy->plan().seq, 42);
  EXPECT_EQ(copy->plan().category, uuidNo(4));
  EXPECT_EQ(copy->selectedCategory(), category(4));
  EXPECT_EQ(copy->parentId(), uuidNo(5));
  EXPECT_EQ(copy->progressId(), uuidNo(6));
  // The copy's own plan already carries the "Clone - " text, category 4 and both links, so nothing
  // differs from it at the start.
  EXPECT_FALSE(copy->hasChanges());
}

// Before markSaved a copy would start from the old text. Afterwards the model, category and links
// set here are part of plan(), so the copy takes them from there and the draft has no changes
// left.
TEST(PlanForCopy, AfterMarkSavedClonesThePlanAsStored) {
  PlanEditController controller(storedPlan(), category(3));
  auto next = controller.value();
  next.desc = model::Json("Read two chapters");
  controller.setValue(next);
  controller.setLink(model::LinkModel{.parentId = std::nullopt, .progressId = uuidNo(8)});
  controller.setSelectedCategory(category(4));
  controller.markSaved();

  EXPECT_FALSE(controller.hasChanges());
  EXPECT_EQ(controller.plan().model.behavior(), "Read two chapters");
  EXPECT_EQ(controller.plan().category, uuidNo(4));
  EXPECT_EQ(controller.plan().link.progressId, uuidNo(8));
  const auto copy = controller.forCopy();
  EXPECT_EQ(copy->value().behavior(), "Clone - Read two chapters");
  EXPECT_EQ(copy->progressId(), uuidNo(8));
  EXPECT_EQ(copy->parentId(), std::nullopt);
}

}  // namespace
}  // namespace qm::engine
