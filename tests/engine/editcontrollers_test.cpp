/*
 * Runs one set of draft, change and notification checks over seven kinds of edit controller, then
 * checks what differs between them. A kind struct gives the typed tests a uniform way in: it
 * builds a controller over a loaded model, derives an edited model from a given one, and reads the
 * edited field back as text. The fixture holds a fresh controller with a counting listener, so a
 * test drives setValue() and compares the count, hasChanges(), initial() and value(). A narrower
 * typed suite covers saving and copying for five of the kinds, and plain tests cover copy
 * contents, links, cascades and validation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/categoryeditcontroller.h"
#include "engine/planeditcontroller.h"
#include "engine/progresseditcontroller.h"
#include "engine/ptaskeditcontroller.h"
#include "engine/settingseditcontroller.h"
#include "engine/taskeditcontroller.h"
#include "engine/triggereditcontroller.h"
#include "model/datetime.h"
#include "model/jsonread.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/triggermodel.h"
#include "tests/support/uuids.h"

namespace qm::engine {
namespace {

using model::DraftType;

using test::uuidNo;

// Shared by the plan and potential-task kinds. The description "read" is what PlanKind's field()
// reports before an edit, and uuidNo(3) is the uuid PlanKind also gives its category.
model::Plan samplePlan() {
  model::Plan plan =
      model::Plan::create(model::PlanModel::create(model::Json("read")), uuidNo(9), 40,
                          std::nullopt, std::nullopt, model::DateTime(), uuidNo(3));
  return plan;
}

// For each kind: a model as loaded, how an edit changes a field, and the controller made over it.
struct CategoryKind {
  using Controller = CategoryEditController;
  // The name is the field the typed tests edit, so it starts with a text other than "changed" and
  // "stored"; otherwise setting those would be an equal draft and notify nobody.
  static std::unique_ptr<Controller> make() {
    model::PlanCatg category;
    category.uuid = uuidNo(1);
    category.name = "Work";
    return std::make_unique<Controller>(category);
  }
  // Takes the model by value and returns the altered copy, so the caller's loaded model stays as
  // it was and can be compared later.
  static model::PlanCatg edited(model::PlanCatg value, const std::string& text) {
    value.name = text;
    return value;
  }
  static std::string field(const Controller& c) { return c.value().name; }
};

struct ProgressKind {
  using Controller = ProgressEditController;
  static std::unique_ptr<Controller> make() {
    model::ProgressDebtModel account;
    account.uuid = uuidNo(2);
    account.name = "Reading";
    return std::make_unique<Controller>(account);
  }
  static model::ProgressDebtModel edited(model::ProgressDebtModel value, const std::string& text) {
    value.name = text;
    return value;
  }
  static std::string field(const Controller& c) { return c.value().name; }
};

struct TaskKind {
  using Controller = TaskEditController;
  static std::unique_ptr<Controller> make() {
    model::Task task;
    task.uuid = uuidNo(4);
    task.content = "Buy milk";
    // TaskForCopy relies on this number: the copy is expected at 10 + 1 = 11.
    task.seq = 10;
    return std::make_unique<Controller>(task);
  }
  static model::Task edited(model::Task value, const std::string& text) {
    value.content = text;
    return value;
  }
  static std::string field(const Controller& c) { return c.value().content; }
};

struct PTaskKind {
  using Controller = PTaskEditController;
  static std::unique_ptr<Controller> make() {
    model::PTask task;
    task.uuid = uuidNo(5);
    task.content = "Water plants";
    task.seq = 20;
    // The plan travels beside the task rather than in it; PTaskForCopy checks that a copy hands on
    // an equal one.
    return std::make_unique<Controller>(task, samplePlan());
  }
  static model::PTask edited(model::PTask value, const std::string& text) {
    value.content = text;
    return value;
  }
  static std::string field(const Controller& c) { return c.value().content; }
};

struct PlanKind {
  using Controller = PlanEditController;
  static std::unique_ptr<Controller> make() {
    model::PlanCatg category;
    category.uuid = uuidNo(3);
    return std::make_unique<Controller>(samplePlan(), category);
  }
  // Writes the description as a JSON string while field() reads it through behavior(). The two
  // must round-trip the same text, or restoring the old value would not count as unchanged.
  static model::PlanModel edited(model::PlanModel value, const std::string& text) {
    value.desc = model::Json(text);
    return value;
  }
  static std::string field(const Controller& c) { return c.value().behavior(); }
};

struct SettingsKind {
  using Controller = SettingsEditController;
  static std::unique_ptr<Controller> make() {
    // The second argument is a callback taking a Transform. It does nothing here, because these
    // tests look at the draft and never at what a save would apply.
    return std::make_unique<Controller>(model::SettingsModel{},
                                        [](const Controller::Transform&) {});
  }
  // The separator is one of the fields a Save stores; an empty one is none.
  static model::SettingsModel edited(model::SettingsModel value, const std::string& text) {
    // Mapping empty text to nullopt lets a model without a separator be restored from its field
    // text: an optional holding "" would compare unequal to nullopt and leave hasChanges() true.
    value.separator = text.empty() ? std::nullopt : std::optional<std::string>(text);
    return value;
  }
  static std::string field(const Controller& c) { return c.separatorText(); }
};

struct TriggerKind {
  using Controller = TriggerEditController;
  static std::unique_ptr<Controller> make() {
    return std::make_unique<Controller>(model::TriggerModel::dependP("rain"));
  }
  // Builds a new trigger and ignores the old one, since the condition text is the one thing
  // dependP() is given here.
  static model::TriggerModel edited(const model::TriggerModel&, const std::string& text) {
    return model::TriggerModel::dependP(text);
  }
  // Dereferences the asDependP() result, so it holds only while the draft is a dependP trigger,
  // which both make() and edited() ensure.
  static std::string field(const Controller& c) { return c.value().asDependP()->ifValue; }
};

// The member order matters. The controller must exist before a listener is added to it, and the
// subscription is declared last so that it is destroyed first, while the counter its callback
// writes and the controller are still alive.
template <class Kind>
class EveryEditController : public ::testing::Test {
 protected:
  std::unique_ptr<typename Kind::Controller> controller = Kind::make();
  int notified = 0;
  model::Subscription listening = controller->addListener([this] { ++notified; });
};

using Kinds = ::testing::Types<CategoryKind, ProgressKind, TaskKind, PTaskKind, PlanKind,
                               SettingsKind, TriggerKind>;
TYPED_TEST_SUITE(EveryEditController, Kinds);

TYPED_TEST(EveryEditController, ADraftEqualByValueNotifiesNobodyAndIsNoChange) {
  auto& editor = *this->controller;
  // A separate copy, so the equality has to be found by comparing contents and not by recognising
  // the same object.
  auto same = editor.value();
  editor.setValue(same);
  EXPECT_EQ(this->notified, 0);
  EXPECT_FALSE(editor.hasChanges());
}

TYPED_TEST(EveryEditController, AChangeNotifiesOnceAndChangingBackIsNoChangeAgain) {
  auto& editor = *this->controller;
  // Copied before the edit, so the later check of initial() compares against the state before
  // setValue() and not against something the edit could have altered.
  const auto loaded = editor.value();
  const std::string before = TypeParam::field(editor);
  editor.setValue(TypeParam::edited(loaded, "changed"));
  EXPECT_EQ(this->notified, 1);
  EXPECT_TRUE(editor.hasChanges());
  EXPECT_EQ(TypeParam::field(editor), "changed");
  EXPECT_EQ(editor.initial(), loaded) << "what was loaded stays";

  // Starts from the current draft and puts only the field back. Restoring is itself a change of
  // the draft, so the count goes from 1 to 2 although the result equals the loaded model.
  editor.setValue(TypeParam::edited(editor.value(), before));
  EXPECT_EQ(this->notified, 2);
  EXPECT_FALSE(editor.hasChanges()) << "the change test compares values, not history";
}

TYPED_TEST(EveryEditController, ARemovedListenerHearsNoMore) {
  // Cancelled before the edit, so even the first notification would show up as a count of 1.
  this->listening.cancel();
  this->controller->setValue(TypeParam::edited(this->controller->value(), "changed"));
  EXPECT_EQ(this->notified, 0);
}

// The kinds shown in the editor frame.
template <class Kind>
class FramedEditController : public EveryEditController<Kind> {};
using FramedKinds = ::testing::Types<CategoryKind, ProgressKind, TaskKind, PTaskKind, PlanKind>;
TYPED_TEST_SUITE(FramedEditController, FramedKinds);

TYPED_TEST(FramedEditController, MarkSavedMakesTheDraftTheLoadedState) {
  auto& editor = *this->controller;
  editor.setValue(TypeParam::edited(editor.value(), "stored"));
  ASSERT_TRUE(editor.hasChanges());
  // Read after the edit has notified, so the expectations below count only what markSaved() sends:
  // 1 before, 2 after the first call and still 2 after the second.
  const int before = this->notified;
  editor.markSaved();
  EXPECT_FALSE(editor.hasChanges());
  EXPECT_EQ(this->notified, before + 1) << "the title loses its change mark";
  EXPECT_EQ(TypeParam::field(editor), "stored");
  editor.markSaved();
  EXPECT_EQ(this->notified, before + 1) << "nothing to tell the second time";
}

TYPED_TEST(FramedEditController, TheCopyControllerIsOfTheSameKindAndStartsClean) {
  // Asked of the kinds whose canCopy() is false as well, so copyController() has to return a
  // usable controller whatever that answer is.
  const auto copy = this->controller->copyController();
  // The result is held through a more general type, so the cast is what proves the concrete kind.
  // ASSERT stops the test on null, before the pointer is used.
  ASSERT_NE(dynamic_cast<typename TypeParam::Controller*>(copy.get()), nullptr);
  EXPECT_EQ(copy->draftType(), this->controller->draftType());
  EXPECT_FALSE(copy->hasChanges());
}

// What each kind answers to the frame.
struct FrameAnswers {
  DraftType draftType;
  bool canCopy;
};

template <class Kind>
FrameAnswers answersOf() {
  // A new controller for each call, so the answers describe a controller as loaded and no
  // expectation depends on an earlier one.
  const auto controller = Kind::make();
  return {controller->draftType(), controller->canCopy()};
}

TEST(EditControllerKinds, TellTheFrameTheirKindAndWhetherTheyOfferCopy) {
  EXPECT_EQ(answersOf<CategoryKind>().draftType, DraftType::category);
  EXPECT_FALSE(answersOf<CategoryKind>().canCopy) << "a category's copy action does nothing";
  EXPECT_EQ(answersOf<ProgressKind>().draftType, DraftType::progress);
  EXPECT_TRUE(answersOf<ProgressKind>().canCopy);
  EXPECT_EQ(answersOf<TaskKind>().draftType, DraftType::task);
  EXPECT_TRUE(answersOf<TaskKind>().canCopy);
  EXPECT_EQ(answersOf<PTaskKind>().draftType, DraftType::ptask);
  EXPECT_FALSE(answersOf<PTaskKind>().canCopy) << "a potential task's draft cannot be copied";
  EXPECT_EQ(answersOf<PlanKind>().draftType, DraftType::plan);
  EXPECT_TRUE(answersOf<PlanKind>().canCopy);
}

TEST(EditControllerKinds, TheDeletedFlagComesFromTheDraftExceptForAPlan) {
  auto category = CategoryKind::make();
  auto deletedCategory = category->value();
  deletedCategory.deleted = true;
  // Setting the flag through setValue() alone is enough: isDeleted() follows the unsaved draft,
  // not the loaded model.
  category->setValue(deletedCategory);
  EXPECT_TRUE(category->isDeleted());

  auto task = TaskKind::make();
  auto deletedTask = task->value();
  deletedTask.deleted = true;
  task->setValue(deletedTask);
  EXPECT_TRUE(task->isDeleted());

  model::Plan stored = samplePlan();
  stored.deleted = true;
  // A plan's draft is a PlanModel, while the flag sits on the stored Plan, so it must be set
  // before construction. The controller also accepts having no category.
  const PlanEditController plan(stored, std::nullopt);
  EXPECT_TRUE(plan.isDeleted());
}

// Unlike the other kinds, the copy starts from initial() and not from the draft: loaded "Work",
// edited to "Edited", copied as "Work".
TEST(CategoryForCopy, IsTheCategoryAsLoadedWithTheZeroUuid) {
  auto controller = CategoryKind::make();
  controller->setValue(CategoryKind::edited(controller->value(), "Edited"));
  const auto copy = controller->forCopy();
  EXPECT_EQ(copy->value().name, "Work") << "the edit is not copied";
  EXPECT_TRUE(copy->value().uuid.isZero());
  EXPECT_EQ(copy->initial(), copy->value());
}

// The name gets no prefix, in contrast to the "Clone - " that task contents receive.
TEST(ProgressForCopy, IsTheDraftWithoutUuidAndKeepsItsName) {
  auto controller = ProgressKind::make();
  controller->setValue(ProgressKind::edited(controller->value(), "Edited"));
  const auto copy = controller->forCopy();
  EXPECT_EQ(copy->value().name, "Edited");
  EXPECT_EQ(copy->value().uuid, std::nullopt);
}

TEST(TaskForCopy, IsTheDraftClonedForInsertion) {
  auto controller = TaskKind::make();
  auto done = TaskKind::edited(controller->value(), "Edited");
  // Marked done in the draft so the copy can be seen to reset it; a clone starts as open work even
  // when its source is finished.
  done.done = true;
  controller->setValue(done);
  const auto copy = controller->forCopy();
  EXPECT_EQ(copy->value().content, "Clone - Edited");
  EXPECT_EQ(copy->value().uuid, std::nullopt);
  EXPECT_EQ(copy->value().seq, 11);
  EXPECT_FALSE(copy->value().done);
}

TEST(PTaskForCopy, IsTheDraftWithoutUuidAndNextKeyAndCarriesThePlan) {
  auto controller = PTaskKind::make();
  controller->setValue(PTaskKind::edited(controller->value(), "Edited"));
  const auto copy = controller->forCopy();
  EXPECT_EQ(copy->value().content, "Clone - Edited");
  EXPECT_EQ(copy->value().uuid, std::nullopt);
  // One past the source's 20, the same step the plain task copy takes.
  EXPECT_EQ(copy->value().seq, 21);
  EXPECT_EQ(copy->plan(), controller->plan());
}

TEST(TaskEditController, LinksStylesAndTheCascadeTest) {
  auto controller = TaskKind::make();
  int notified = 0;
  auto listening = controller->addListener([&] { ++notified; });

  // Of the three setLink() calls, the first sets a link and the second clears it, giving two
  // notifications. The third clears what is already empty, so the count stays at 2.
  controller->setLink(model::LinkModel{.parentId = uuidNo(7), .progressId = uuidNo(8)});
  EXPECT_EQ(controller->parentId(), uuidNo(7));
  controller->setLink(std::nullopt);
  EXPECT_EQ(controller->value().link, model::LinkModel::empty());
  controller->setLink(std::nullopt);
  EXPECT_EQ(notified, 2) << "an equal link is an equal draft";

  EXPECT_FALSE(controller->cascadeFieldsChanged());
  // Each edit starts from the current draft, so the changed content is still there when done is
  // set; the cascade answer turns true because of done alone.
  auto content = controller->value();
  content.content = "other";
  controller->setValue(content);
  EXPECT_FALSE(controller->cascadeFieldsChanged()) << "content does not move the sub-tasks";
  auto done = controller->value();
  done.done = true;
  controller->setValue(done);
  EXPECT_TRUE(controller->cascadeFieldsChanged());
  EXPECT_EQ(controller->draft().loaded, controller->initial());
  EXPECT_EQ(controller->draft().edited, controller->value());
}

TEST(PTaskEditController, HasNoParentWithoutALink) {
  auto controller = PTaskKind::make();
  EXPECT_EQ(controller->parentId(), std::nullopt);
  auto linked = controller->value();
  // The same draft field that was empty at first now yields the parent, so parentId() is worked
  // out from the current link rather than fixed at construction.
  linked.link = model::LinkModel{.parentId = uuidNo(6), .progressId = std::nullopt};
  controller->setValue(linked);
  EXPECT_EQ(controller->parentId(), uuidNo(6));
}

TEST(TriggerEditController, ValidatesTheEditedTrigger) {
  TriggerEditController controller(model::TriggerModel::dependP("rain"));
  EXPECT_TRUE(controller.validate().empty());
  // validate() looks at the current draft, so its answer changes after setValue(). An empty result
  // means the trigger is valid.
  controller.setValue(model::TriggerModel::dependP(""));
  EXPECT_FALSE(controller.validate().empty()) << "a condition must be given";
}

}  // namespace
}  // namespace qm::engine
