/*
 * Drives the editor frame through its named buttons, with a controller whose answers the test sets
 * and with dialogs answered from a script. A press leads, at once or after a question, to a
 * callback that logs its name and returns a future kept in pending; finishCallbacks() completes
 * those futures and runs the scheduler. What the page did then shows in closed: true after a save,
 * false after a delete, no value after leaving, copying or a trash action. An answer has to be
 * queued before the press that opens its dialog, or the dialog stays open. The last tests put real
 * plan, category and task controllers in the frame.
 */
#include "pages/common/entityeditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/categoryeditcontroller.h"
#include "engine/planeditcontroller.h"
#include "engine/taskeditcontroller.h"
#include "model/jsonread.h"
#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;
using test::child;

// A draft of one text whose answers to the frame the test sets.
class NoteController final
    : public engine::DraftController<std::string, engine::EntityEditController> {
 public:
  // The loaded text is also what the draft is compared with, so setting "note" again on a fresh
  // controller counts as no change.
  explicit NoteController(std::string loaded = "note") : DraftController(std::move(loaded)) {}

  bool hasChanges() const override { return draftDiffers(); }
  // An empty list means the draft is valid; one message is enough to keep the frame from calling
  // onSave.
  std::vector<std::string> validate() const override { return messages; }
  model::DraftType draftType() const override { return type; }
  bool isDeleted() const override { return deleted; }
  bool canCopy() const override { return copyable; }
  // The copy is built from the value at the moment of the call, so its text tells when it was
  // taken: "Clone - note" before an edit, "Clone - edited" after one.
  std::unique_ptr<engine::EntityEditController> copyController() const override {
    return std::make_unique<NoteController>("Clone - " + value());
  }
  // The count lets a test check that a finished save is reported to the controller exactly once.
  void markSaved() override {
    ++saved;
    acceptDraft();
  }

  std::vector<std::string> messages;
  model::DraftType type = model::DraftType::task;
  bool deleted = false;
  bool copyable = true;
  int saved = 0;
};

// The frame over a note, with every callback recorded and answered by a promise the test keeps.
class EntityEditorTest : public ::testing::Test {
 protected:
  using Promise = model::Promise<std::monostate>;

  // Each callback call appends its name and returns a future the test completes.
  std::function<Done()> recorded(const std::string& name) {
    // The name is captured by copy, because the parameter is gone by the time the frame calls
    // back. failWith is read inside the lambda, at the call, so a test can let the first press
    // fail and the second succeed with the same input.
    return [this, name] {
      calls.push_back(name);
      // A failing call is logged like the others but leaves no promise in pending, so
      // finishCallbacks() has nothing to complete for it and merely delivers the error.
      if (failWith) {
        return Done::failed(fixture.scheduler,
                            std::make_exception_ptr(std::runtime_error(*failWith)));
      }
      // The promise stays with the fixture while the frame holds the future; until the test
      // completes it, the frame counts as busy.
      pending.emplace_back(fixture.scheduler);
      return pending.back().future();
    };
  }

  EntityEditorInput input() {
    EntityEditorInput in;
    in.title = "Edit Task";
    in.controller = &controller;
    // A new body is built on each call, so a test that makes several editors takes a fresh input()
    // for each instead of sharing one widget between them.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("noteField"));
    layout->addWidget(field);
    in.body = body;
    in.onSave = recorded("save");
    in.onDelete = recorded("delete");
    in.deleteTitle = "Delete Task";
    in.deleteMessage = "Buy milk";
    in.onCopy = [this](std::unique_ptr<engine::EntityEditController> copy) {
      // The cast holds as long as the frame works on a NoteController. Tests that copy from a real
      // controller replace onCopy. The text is noted before recorded() runs, so it is kept even
      // when the call is made to fail.
      copies.push_back(static_cast<NoteController&>(*copy).value());
      return recorded("copy")();
    };
    in.copyLabel = "Copy";
    // Results are appended rather than overwritten, so closing twice would show as two entries and
    // fail the comparisons.
    in.onClose = [this](std::optional<bool> result) { closed.push_back(result); };
    return in;
  }

  EntityEditor& make(EntityEditorInput in) {
    // The new editor is built before the old one is destroyed, and both may use the same
    // controller. The logs are not reset: calls, closed and pending go on from the editor before.
    editor = std::make_unique<EntityEditor>(fixture.context(), std::move(in));
    return *editor;
  }
  EntityEditor& make() { return make(input()); }

  // Completes every waiting callback and lets the answers through.
  void finishCallbacks() {
    // This first run lets a queued dialog answer through, which is what makes the frame call its
    // callback and fill pending. Without it there would be no promise to complete yet after a
    // press that asks first.
    fixture.run();
    for (auto& promise : pending) {
      // Completed promises stay in the list, so the check is what allows several calls in one
      // test. A callback that starts during the last run gets its promise too late for this loop
      // and needs another finishCallbacks().
      if (!promise.isCompleted()) {
        promise.setValue(std::monostate{});
      }
    }
    fixture.run();
  }

  QPushButton* button(const char* name) const { return child<QPushButton>(editor.get(), name); }
  QString title() const { return child<QLabel>(editor.get(), "editorTitle")->text(); }
  // Asks whether the widget would be visible if the editor were, since most tests never show the
  // editor itself. A widget that does not exist counts as not shown, so a misspelt name passes an
  // EXPECT_FALSE.
  bool shown(const char* name) const {
    auto* widget = child<QWidget>(editor.get(), name);
    return widget && widget->isVisibleTo(editor.get());
  }

  test::PageFixture fixture;
  // The fixture and this controller are declared before the editor, so they are destroyed after it
  // and the frame can still reach them while it is torn down.
  NoteController controller;
  std::unique_ptr<EntityEditor> editor;
  std::vector<std::string> calls;
  std::vector<std::string> copies;
  // One entry per onClose call: true for saved, false for deleted, nullopt when the page goes
  // without either.
  std::vector<std::optional<bool>> closed;
  std::vector<Promise> pending;
  // While set, callbacks from recorded() fail with this text; reset() makes them wait on a promise
  // again.
  std::optional<std::string> failWith;
};

TEST_F(EntityEditorTest, TheTitleCarriesAChangeMarkOnlyWhileTheDraftDiffers) {
  make();
  EXPECT_EQ(title(), QStringLiteral("Edit Task"));
  // The mark follows a comparison and not the fact that something was set: "note" over "note"
  // leaves it off, "note!" puts it on, and going back to "note" takes it away.
  controller.setValue("note");
  EXPECT_EQ(title(), QStringLiteral("Edit Task"));
  controller.setValue("note!");
  EXPECT_EQ(title(), QStringLiteral("Edit Task *"));
  controller.setValue("note");
  EXPECT_EQ(title(), QStringLiteral("Edit Task"));
}

// With nothing to store, the frame closes during the press itself, which is why no fixture.run()
// is needed before looking at closed.
TEST_F(EntityEditorTest, SavingACleanDraftClosesWithTrueAndStoresNothing) {
  make();
  button("editorSaveButton")->click();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{true}));
}

TEST_F(EntityEditorTest, SavingAChangedDraftWaitsForTheStoreBeforeClosing) {
  make();
  controller.setValue("changed");
  button("editorSaveButton")->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"save"}));
  EXPECT_TRUE(closed.empty()) << "the page stays while the store runs";
  EXPECT_TRUE(editor->isBusy());
  // All three presses fall while the save is pending. If they were let through, Save would add a
  // second entry to calls, Copy would open a question, and Cancel would put a nullopt in closed
  // before the true.
  button("editorSaveButton")->click();
  button("editorCopyButton")->click();
  button("editorCancelButton")->click();
  EXPECT_EQ(calls.size(), 1U) << "a second press while saving does nothing";
  EXPECT_TRUE(fixture.dialogs.records().empty());
  finishCallbacks();
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(controller.saved, 1);
}

TEST_F(EntityEditorTest, AnInvalidDraftShowsItsMessagesOnSeparateLinesAndStays) {
  make();
  controller.setValue("changed");
  // Two messages are given to show how they are joined: one "\n" between them, none at the end.
  controller.messages = {"\"if\" must not be an empty string", "tag elements cannot be empty"};
  button("editorSaveButton")->click();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(editor->errorText(),
            "\"if\" must not be an empty string\ntag elements cannot be empty");
  auto* error = child<QLabel>(editor.get(), "editorErrorText");
  EXPECT_TRUE(error->isVisibleTo(editor.get()));
  // Plain text keeps the line break between the messages and shows quotes or angle brackets as
  // they are; as rich text the break would collapse into a space.
  EXPECT_EQ(error->textFormat(), Qt::PlainText);
  EXPECT_FALSE(editor->isBusy()) << "the user can correct the draft and save again";
}

TEST_F(EntityEditorTest, AFailingSaveStaysOpenWithTheErrorAndCanBeTriedAgain) {
  make();
  controller.setValue("changed");
  failWith = "disk full";
  button("editorSaveButton")->click();
  // The failure arrives through the scheduler, so the error text is there only after this run.
  fixture.run();
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(editor->errorText(), "Error: disk full");
  EXPECT_TRUE(controller.hasChanges()) << "the draft is kept";
  failWith.reset();
  // The second press works only if the failure has ended the busy state. The log then holds both
  // attempts, and closed holds just the one that succeeded.
  button("editorSaveButton")->click();
  finishCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "save"}));
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{true}));
}

// Here onSave throws instead of returning a failed future. The frame has to turn both into the
// same error text, and for a throw it does so within the press, with no run of the scheduler.
TEST_F(EntityEditorTest, ASaveThatThrowsAtOnceIsShownTooInChinese) {
  test::PageFixture chinese("zh");
  auto in = input();
  in.onSave = []() -> Done { throw std::runtime_error("Task not found"); };
  // Built directly because make() takes the context of the inherited fixture, whose texts are
  // English.
  editor = std::make_unique<EntityEditor>(chinese.context(), std::move(in));
  EXPECT_EQ(button("editorSaveButton")->text(), QStringLiteral("保存"));
  controller.setValue("changed");
  button("editorSaveButton")->click();
  EXPECT_EQ(editor->errorText(), "错误: Task not found");
  EXPECT_TRUE(closed.empty());
}

// Cancel differs from the back button: the changed draft is dropped without a question, and the
// result is nullopt and not false, which stands for a deleted entity.
TEST_F(EntityEditorTest, CancelClosesAtOnceWithNoResultAndWithoutAsking) {
  make();
  controller.setValue("changed");
  button("editorCancelButton")->click();
  EXPECT_TRUE(fixture.dialogs.records().empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(EntityEditorTest, LeavingACleanEditorAsksNothing) {
  make();
  // Returning true lets the caller go ahead and does not itself call onClose: after the back
  // button is pressed too, closed holds one entry, not two.
  EXPECT_TRUE(editor->requestClose());
  child<QToolButton>(editor.get(), "editorBackButton")->click();
  EXPECT_TRUE(fixture.dialogs.records().empty());
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

// One way to answer the question asked on leaving. answer, messages and failure are set up before
// the attempt; calls, closed and errorText are what is expected after it.
struct LeaveCase {
  std::string name;
  Scripted answer;
  std::vector<std::string> messages;
  std::optional<std::string> failure;
  std::vector<std::string> calls;
  std::vector<std::optional<bool>> closed;
  std::optional<std::string> errorText;
  friend void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
};

class LeavingAChangedEditor : public EntityEditorTest,
                              public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingAChangedEditor, AsksToSaveAndFollowsTheAnswer) {
  make();
  controller.setValue("changed");
  controller.messages = GetParam().messages;
  failWith = GetParam().failure;
  fixture.dialogs.queue(GetParam().answer);
  // The refusal comes back even though an answer is already queued. Where the answer allows
  // leaving, the page goes later through onClose, so a caller must not take false to mean that the
  // page will stay.
  EXPECT_FALSE(editor->requestClose()) << "the page refuses to go while it has changes";
  finishCallbacks();
  const auto& record = fixture.dialogs.last();
  EXPECT_EQ(record.objectName, "unsavedChangesDialog");
  EXPECT_EQ(record.title, "Save Changes");
  EXPECT_EQ(calls, GetParam().calls);
  EXPECT_EQ(closed, GetParam().closed);
  EXPECT_EQ(editor->errorText(), GetParam().errorText);
  // True for the dismissed, invalid and failing cases. There the draft must survive and the frame
  // must be ready for another try.
  if (closed.empty()) {
    EXPECT_EQ(controller.value(), "changed") << "staying keeps the draft";
    EXPECT_FALSE(editor->isBusy());
  }
}

// SaveInvalid expects no "save" call because validation comes before the store, while SaveFailing
// lists the call, since the store was reached and then failed. Discard closes with nullopt, and
// Save with true just as the Save button does.
INSTANTIATE_TEST_SUITE_P(
    Answers, LeavingAChangedEditor,
    ::testing::Values(
        LeaveCase{"Dismissed", Scripted::dismiss(), {}, std::nullopt, {}, {}, std::nullopt},
        LeaveCase{"Discard",
                  Scripted::button("false"),
                  {},
                  std::nullopt,
                  {},
                  {std::nullopt},
                  std::nullopt},
        LeaveCase{
            "Save", Scripted::button("true"), {}, std::nullopt, {"save"}, {true}, std::nullopt},
        LeaveCase{"SaveInvalid",
                  Scripted::button("true"),
                  {"Latitude must be between -90 and 90"},
                  std::nullopt,
                  {},
                  {},
                  "Latitude must be between -90 and 90"},
        LeaveCase{"SaveFailing",
                  Scripted::button("true"),
                  {},
                  "disk full",
                  {"save"},
                  {},
                  "Error: disk full"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(EntityEditorTest, EscapeIsTheBackButton) {
  make();
  controller.setValue("changed");
  // The key goes to the field in the form and not to the frame, so this also covers Escape coming
  // up from a child widget. No answer is queued, which leaves the question open to be counted.
  QTest::keyClick(child<QLineEdit>(editor.get(), "noteField"), Qt::Key_Escape);
  EXPECT_EQ(fixture.dialogs.openCount(), 1U);
  EXPECT_EQ(fixture.dialogs.last().objectName, "unsavedChangesDialog");
}

TEST_F(EntityEditorTest, CopyWithoutChangesAsksWithTheCopyLabelThenCopiesAndCloses) {
  make();
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorCopyButton")->click();
  // One round is enough: its first run carries the answer to onCopy, and completing that promise
  // closes the page.
  finishCallbacks();
  const auto& record = fixture.dialogs.last();
  EXPECT_EQ(record.title, "Copy");
  EXPECT_EQ(record.message, "Copy");
  EXPECT_EQ(record.buttons[1].label, "Confirm");
  EXPECT_EQ(calls, (std::vector<std::string>{"copy"}));
  EXPECT_EQ(copies, (std::vector<std::string>{"Clone - note"}));
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(EntityEditorTest, CopyWithChangesAsksToSaveFirstThenSavesThenCopiesTheSavedDraft) {
  make();
  controller.setValue("edited");
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorCopyButton")->click();
  fixture.run();
  EXPECT_EQ(fixture.dialogs.last().title, "Save before copying");
  EXPECT_EQ(fixture.dialogs.last().message, "Please save your changes before copying.");
  EXPECT_EQ(calls, (std::vector<std::string>{"save"}));
  EXPECT_TRUE(copies.empty()) << "the copy waits for the store";
  // Two rounds are needed. The first completes the save, and only then does the frame call onCopy,
  // whose promise is new; the second completes the copy. A single round would leave the page busy
  // and closed empty.
  finishCallbacks();
  finishCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "copy"}));
  EXPECT_EQ(copies, (std::vector<std::string>{"Clone - edited"}));
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(EntityEditorTest, CopyAnsweredWithCancelOrEscapeChangesNothing) {
  make();
  controller.setValue("edited");
  fixture.dialogs.queue(Scripted::button("false"));
  button("editorCopyButton")->click();
  // The first answer has to get through before the second press, since a press while a question is
  // still being handled is ignored and would leave one record instead of two.
  fixture.run();
  fixture.dialogs.queue(Scripted::dismiss());
  button("editorCopyButton")->click();
  fixture.run();
  EXPECT_EQ(fixture.dialogs.records().size(), 2U) << "the second press came after the first ended";
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(controller.value(), "edited");
}

TEST_F(EntityEditorTest, AFailingCopyStaysOpenWithTheError) {
  auto in = input();
  // Replaces the recorded callback with one that fails with another exception type; its text gets
  // the same "Error: " in front as a runtime_error.
  in.onCopy = [this](std::unique_ptr<engine::EntityEditController>) {
    return Done::failed(
        fixture.scheduler,
        std::make_exception_ptr(model::UnsupportedOperation("PTask draft not supported")));
  };
  make(std::move(in));
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorCopyButton")->click();
  finishCallbacks();
  EXPECT_EQ(editor->errorText(), "Error: PTask draft not supported");
  EXPECT_TRUE(closed.empty());
  EXPECT_FALSE(editor->isBusy());
}

TEST_F(EntityEditorTest, DeleteAsksWithTheEditorsTextsAndClosesWithFalse) {
  make();
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorDeleteButton")->click();
  // Title and message come from deleteTitle and deleteMessage of the input, while the label
  // "Delete" is the frame's own. The dialog is recorded during the press, so it can be read before
  // the scheduler runs.
  EXPECT_EQ(fixture.dialogs.last().title, "Delete Task");
  EXPECT_EQ(fixture.dialogs.last().message, "Buy milk");
  EXPECT_EQ(fixture.dialogs.last().buttons[1].label, "Delete");
  EXPECT_EQ(fixture.dialogs.last().buttons[1].style, ButtonStyle::destructive);
  fixture.run();
  EXPECT_TRUE(closed.empty()) << "the page stays until the delete has run";
  // The answer has been delivered but the delete is still pending, so a press on Save must not add
  // a "save" after it.
  button("editorSaveButton")->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"delete"})) << "Save does nothing meanwhile";
  finishCallbacks();
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{false}));
}

TEST_F(EntityEditorTest, APressWhileAConfirmationIsOpenDoesNothing) {
  make();
  // No answer is queued, so the question stays open and the next three presses meet a frame that
  // is waiting. Any of them getting through would add a second record.
  button("editorDeleteButton")->click();
  ASSERT_EQ(fixture.dialogs.openCount(), 1U);
  button("editorDeleteButton")->click();
  button("editorCopyButton")->click();
  child<QToolButton>(editor.get(), "editorBackButton")->click();
  EXPECT_EQ(fixture.dialogs.records().size(), 1U);
  // Dismissing ends the busy state at once, without a run of the scheduler.
  fixture.dialogs.answerOpen(Scripted::dismiss());
  EXPECT_FALSE(editor->isBusy());
  EXPECT_TRUE(calls.empty());
}

TEST_F(EntityEditorTest, AFailingDeleteStaysOpenWithTheError) {
  make();
  failWith = "Task not found";
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorDeleteButton")->click();
  finishCallbacks();
  EXPECT_EQ(editor->errorText(), "Error: Task not found");
  EXPECT_TRUE(closed.empty());
}

// One button offered for an entity in the trash. call is the name its callback logs, which for
// deleting forever is "purge".
struct TrashCase {
  std::string name;
  const char* buttonName;
  std::string title;
  std::string confirmLabel;
  std::string call;
  friend void PrintTo(const TrashCase& c, std::ostream* out) { *out << c.name; }
};

class ADeletedEntity : public EntityEditorTest, public ::testing::WithParamInterface<TrashCase> {};

TEST_P(ADeletedEntity, OffersRestoreAndDelForeverThatAskAndCloseWithNoResult) {
  controller.deleted = true;
  auto in = input();
  // Both callbacks are set, which is what makes the two buttons appear in place of the text saying
  // that the entity is deleted.
  in.onRestore = recorded("restore");
  in.onDeleteForever = recorded("purge");
  make(std::move(in));
  EXPECT_FALSE(shown("editorDeleteButton"));
  EXPECT_FALSE(shown("editorCopyButton"));
  EXPECT_TRUE(shown("editorRestoreButton"));
  EXPECT_TRUE(shown("editorDeleteForeverButton"));
  EXPECT_FALSE(shown("editorDeletedText"));
  fixture.dialogs.queue(Scripted::button("true"));
  button(GetParam().buttonName)->click();
  finishCallbacks();
  EXPECT_EQ(fixture.dialogs.last().title, GetParam().title);
  // Both questions use deleteMessage as their text; title and confirm label are what tells them
  // apart.
  EXPECT_EQ(fixture.dialogs.last().message, "Buy milk");
  EXPECT_EQ(fixture.dialogs.last().buttons[1].label, GetParam().confirmLabel);
  EXPECT_EQ(calls, (std::vector<std::string>{GetParam().call}));
  // Deleting forever also ends with nullopt, unlike the ordinary delete, which ends with false.
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

INSTANTIATE_TEST_SUITE_P(Actions, ADeletedEntity,
                         ::testing::Values(TrashCase{"Restore", "editorRestoreButton", "Restore",
                                                     "Confirm", "restore"},
                                           TrashCase{"DelForever", "editorDeleteForeverButton",
                                                     "Del Forever", "Del Forever", "purge"}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST_F(EntityEditorTest, ADeletedEntityWithoutRestoreOnlySaysSo) {
  controller.deleted = true;
  auto in = input();
  // onRestore is set but onDeleteForever is not. One of the two is not enough: neither button is
  // shown, and the text takes their place.
  in.onRestore = recorded("restore");
  make(std::move(in));
  EXPECT_TRUE(shown("editorDeletedText"));
  EXPECT_EQ(child<QLabel>(editor.get(), "editorDeletedText")->text(),
            QStringLiteral("Has been deleted."));
  for (const char* name : {"editorDeleteButton", "editorCopyButton", "editorRestoreButton",
                           "editorDeleteForeverButton"}) {
    EXPECT_FALSE(shown(name)) << name;
  }
}

TEST_F(EntityEditorTest, TheDeleteButtonIsNamedForTheKindAndCopyShowsOnlyWhenOffered) {
  const std::pair<model::DraftType, QString> labels[] = {
      {model::DraftType::plan, QStringLiteral("Delete Plan")},
      {model::DraftType::trigger, QStringLiteral("Delete Trigger")},
      {model::DraftType::category, QStringLiteral("Delete Category")},
      {model::DraftType::progress, QStringLiteral("Delete Progress Account")},
      {model::DraftType::task, QStringLiteral("Delete Task")},
      {model::DraftType::ptask, QStringLiteral("Delete Task")},
  };
  for (const auto& [type, label] : labels) {
    controller.type = type;
    // A new editor is made after each change of type, so the label is checked as it is chosen at
    // construction and not as an update of a living editor.
    make();
    EXPECT_EQ(button("editorDeleteButton")->text(), label);
    EXPECT_EQ(button("editorDeleteButton")->property("qmRole"), QStringLiteral("outlinedError"));
  }
  EXPECT_TRUE(shown("editorCopyButton"));
  EXPECT_EQ(button("editorCopyButton")->property("qmRole"), QStringLiteral("tonal"));
  controller.copyable = false;
  make();
  EXPECT_FALSE(shown("editorCopyButton"));
}

TEST_F(EntityEditorTest, TheMenuIsShownOnlyWithEntriesAndHandsOnTheChoice) {
  make();
  // Without entries the menu button is not created at all, which is stricter than being hidden.
  EXPECT_EQ(child<QToolButton>(editor.get(), "editorMenuButton"), nullptr);
  std::vector<std::string> chosen;
  auto in = input();
  in.menuEntries = {{"Export", "export"}, {"Move", "move"}};
  in.onMenuSelected = [&](const std::string& value) { chosen.push_back(value); };
  make(std::move(in));
  auto* menu = child<QMenu>(editor.get(), "editorMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  // The second entry is chosen so that the test sees the entry's own value, "move", and neither
  // the first one nor the label "Move".
  menu->actions()[1]->trigger();
  EXPECT_EQ(chosen, (std::vector<std::string>{"move"}));
}

TEST_F(EntityEditorTest, EnterOpensTheMenuOnItsFirstEntryAndEnterChoosesIt) {
  std::vector<std::string> chosen;
  auto in = input();
  in.menuEntries = {{"Export", "export"}, {"Move", "move"}};
  in.onMenuSelected = [&](const std::string& value) { chosen.push_back(value); };
  make(std::move(in));
  // Focus and key handling of a popup need a window that is really shown and active, unlike the
  // presses made with click() in the other tests.
  editor->show();
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  auto* button = child<QToolButton>(editor.get(), "editorMenuButton");
  auto* menu = child<QMenu>(editor.get(), "editorMenu");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(menu, nullptr);
  // The button's menu runs while the key is handled: what it shows is looked at from inside.
  const QAction* current = nullptr;
  // The timer has to be set before the key press, because that press does not return until the
  // menu closes. It fires in the menu's own event loop, notes the active entry and presses Return,
  // which also closes the menu; without it the test would hang.
  QTimer::singleShot(0, menu, [menu, &current] {
    current = menu->activeAction();
    QTest::keyClick(menu, Qt::Key_Return);
  });
  button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(current, menu->actions().value(0));
  EXPECT_EQ(chosen, (std::vector<std::string>{"export"}));
}

TEST_F(EntityEditorTest, TheTitleIsPlainTextAndTheTabOrderFollowsTheLayout) {
  auto in = input();
  in.title = "<b>Bold</b>";
  make(std::move(in));
  EXPECT_EQ(child<QLabel>(editor.get(), "editorTitle")->textFormat(), Qt::PlainText);
  EXPECT_EQ(title(), QStringLiteral("<b>Bold</b>"));
  QWidget* at = child<QWidget>(editor.get(), "editorBackButton");
  std::vector<QString> order;
  // Records five stops from the back button on; what comes after Delete is left open.
  for (int i = 0; i < 5; ++i) {
    order.push_back(at->objectName());
    at = at->nextInFocusChain();
    // The focus chain holds labels, containers and hidden widgets as well, so those Tab would pass
    // over are skipped to get the order a user meets.
    while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(editor.get())) {
      at = at->nextInFocusChain();
    }
  }
  EXPECT_EQ(order, (std::vector<QString>{
                       QStringLiteral("editorBackButton"), QStringLiteral("editorCancelButton"),
                       QStringLiteral("editorSaveButton"), QStringLiteral("noteField"),
                       QStringLiteral("editorDeleteButton")}));
}

// The frame over the real controllers.
TEST_F(EntityEditorTest, APlanCopiedAfterSavingBeforeCopyingIsThePlanAsSaved) {
  model::Plan stored = model::Plan::create(model::PlanModel::create(model::Json("Read")));
  engine::PlanEditController plan(stored, std::nullopt);
  std::vector<std::string> copied;
  auto in = input();
  in.controller = &plan;
  // copyAs wraps a callback that takes the concrete controller into the one the frame expects, so
  // the test can read the plan without casting.
  in.onCopy =
      copyAs<engine::PlanEditController>([&](std::unique_ptr<engine::PlanEditController> copy) {
        copied.push_back(copy->value().behavior());
        return Done::ready(fixture.scheduler, std::monostate{});
      });
  make(std::move(in));
  auto edited = plan.value();
  edited.desc = model::Json("Read two chapters");
  plan.setValue(edited);
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorCopyButton")->click();
  // One round is enough although both a save and a copy run, because this onCopy returns a future
  // that is already complete and just the save has to be finished.
  finishCallbacks();
  EXPECT_EQ(calls, (std::vector<std::string>{"save"}));
  // The stored plan says "Read" and the draft "Read two chapters"; the clone carries the second,
  // so it was taken from the saved draft.
  EXPECT_EQ(copied, (std::vector<std::string>{"Clone - Read two chapters"}));
  EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST_F(EntityEditorTest, ACategoryInTheTrashShowsItWithoutButtons) {
  model::PlanCatg category;
  category.name = "Work";
  category.deleted = true;
  engine::CategoryEditController categoryController(category);
  auto in = input();
  in.controller = &categoryController;
  // Neither trash callback is set, so the frame shows the text alone. The deleted state comes from
  // the category's own flag through its controller.
  make(std::move(in));
  EXPECT_TRUE(shown("editorDeletedText"));
  EXPECT_FALSE(shown("editorCopyButton"));
}

TEST_F(EntityEditorTest, ATaskCopyIsTheClonedTask) {
  model::Task task;
  task.content = "Buy milk";
  task.seq = 5;
  engine::TaskEditController taskController(task);
  std::vector<model::Task> copied;
  auto in = input();
  in.controller = &taskController;
  in.onCopy =
      copyAs<engine::TaskEditController>([&](std::unique_ptr<engine::TaskEditController> copy) {
        // The task is copied out because the controller that holds it is destroyed when this
        // callback returns.
        copied.push_back(copy->value());
        return Done::ready(fixture.scheduler, std::monostate{});
      });
  make(std::move(in));
  fixture.dialogs.queue(Scripted::button("true"));
  button("editorCopyButton")->click();
  finishCallbacks();
  ASSERT_EQ(copied.size(), 1U);
  EXPECT_EQ(copied[0].content, "Clone - Buy milk");
  // The original has seq 5 and the clone gets the next one, 6.
  EXPECT_EQ(copied[0].seq, 6);
}

TEST_F(EntityEditorTest, TheFormsFirstFieldTakesTheFocusWhenTheEditorAppears) {
  make();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  window.resize(800, 600);
  window.show();
  // The editor is added to a window that is already visible, so it is its own appearing that must
  // set the focus. window.focusWidget() gives the answer even if the window is not the active one.
  layout->addWidget(editor.get());
  editor->show();
  QApplication::processEvents();
  ASSERT_NE(window.focusWidget(), nullptr);
  EXPECT_EQ(window.focusWidget()->objectName(), QStringLiteral("noteField"));
  // Adding the editor to the layout made it a child of window, which would delete it at the end of
  // the test although the fixture's unique_ptr owns it. Taking the parent away prevents the second
  // delete.
  editor->setParent(nullptr);
}

}  // namespace
}  // namespace qm::pages
