/*
 * Checks that a dialog's answer reaches its callback as the right value, and that the dialog can
 * be worked by keyboard and laid out whole. Most tests open a dialog through the Qt presenter over
 * a shown window, find its widgets by object name, send keys or clicks, and then compare what the
 * callback stored. The placement tests build a window of their own for each language and measure
 * geometry once the platform has shown it. The select dialog is mostly tested through the scripted
 * presenter, which records what was asked and is told what to answer. Opening returns at once
 * throughout, so an answer is read after the act that gives it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/common/commondialogs.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/selectlistmodel.h"
#include "pages/common/stylesection.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/pages/common/ringroom.h"

namespace qm::pages {
namespace {

using test::child;
using Scripted = ScriptedDialogPresenter::Scripted;

// The real dialogs, opened over a window as the program opens them.
class QtDialogsTest : public ::testing::Test {
 protected:
  // Showing the window comes before any dialog is opened, because the presenter was built with
  // this window as the one its dialogs stand over.
  void SetUp() override {
    window.resize(800, 600);
    window.show();
  }

  // The dialog opened last; closed ones wait for their deferred deletion under the window.
  QDialog* open(const char* name) const {
    // A dialog of another name gives null just as no dialog does, so one ASSERT_NE in a test
    // checks both that something opened and that it is the expected kind.
    QDialog* dialog = presenter.currentDialog();
    return dialog && dialog->objectName() == QString::fromUtf8(name) ? dialog : nullptr;
  }
  // The texts come in the order findChildren walks the object tree, which is not read from
  // positions on the screen. Tests compare the whole vector, so an extra or a missing button fails
  // them too.
  std::vector<QString> buttonTexts(QDialog* dialog) const {
    std::vector<QString> texts;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
      texts.push_back(button->text());
    }
    return texts;
  }

  // Members are built from top to bottom and destroyed in reverse: the presenter takes the address
  // of a window that already exists and is gone before that window is. Keep this order when adding
  // members.
  test::PageFixture fixture;
  QWidget window;
  QtDialogPresenter presenter{&window};
};

struct ConfirmCase {
  std::string name;
  // What the user does with the open dialog.
  std::function<void(QDialog*)> act;
  // Three outcomes are told apart: true for the confirm button, false for Cancel, and none for a
  // dialog closed without a button, by Escape or by closing its window.
  std::optional<bool> answer;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
  // failure would show the raw bytes of the struct.
  friend void PrintTo(const ConfirmCase& c, std::ostream* out) { *out << c.name; }
};

class ConfirmDialogAnswers : public QtDialogsTest,
                             public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmDialogAnswers, ComeFromTheButtonThatClosedIt) {
  int calls = 0;
  // Starts as false so that an expected none must have been written by the callback. Where false
  // itself is expected, the count of calls shows that the callback ran.
  std::optional<bool> answer = false;
  showConfirmDialog(presenter, fixture.texts, "Delete Task", "Buy milk", "Delete",
                    [&](std::optional<bool> value) {
                      ++calls;
                      answer = value;
                    });
  EXPECT_EQ(calls, 0) << "the call returns while the dialog is open";
  QDialog* dialog = open("confirmDialog");
  ASSERT_NE(dialog, nullptr);
  // Window modality blocks the window the dialog belongs to, not the application's other windows.
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  GetParam().act(dialog);
  // Exactly one call: a button click also closes the dialog, and that closing must not bring a
  // second answer.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(answer, GetParam().answer);
}

// The last two cases fix where the focus begins. Enter alone gives false, so Cancel has the focus
// on opening; one Tab moves it to the confirm button, and Enter then gives true.
INSTANTIATE_TEST_SUITE_P(
    Ways, ConfirmDialogAnswers,
    ::testing::Values(
        ConfirmCase{"Cancel",
                    [](QDialog* d) { child<QPushButton>(d, "confirmDialogCancel")->click(); },
                    false},
        ConfirmCase{"Confirm",
                    [](QDialog* d) { child<QPushButton>(d, "confirmDialogConfirm")->click(); },
                    true},
        ConfirmCase{"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, std::nullopt},
        ConfirmCase{"WindowClosed", [](QDialog* d) { d->close(); }, std::nullopt},
        ConfirmCase{"Enter",
                    [](QDialog* d) {
                      // A failed ASSERT inside this lambda returns from the lambda alone; the test
                      // body goes on and its checks of the call count and answer fail as well.
                      ASSERT_NE(d->focusWidget(), nullptr);
                      QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                    },
                    false},
        ConfirmCase{"TabThenEnter",
                    [](QDialog* d) {
                      QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                      ASSERT_EQ(d->focusWidget(), child<QPushButton>(d, "confirmDialogConfirm"));
                      QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                    },
                    true}),
    [](const auto& testCase) { return testCase.param.name; });

// The questions before a step that drops something: the keys the user presses and what the
// question answers, "kept" being the answer that changes nothing.
struct DestroyingQuestion {
  std::string name;
  // Each kind of dialog has its own answer type, so the case turns it into one bool before calling
  // back: true when something is dropped, false when all is kept.
  std::function<void(QtDialogPresenter&, const services::AppLocalizations&,
                     std::function<void(bool dropped)>)>
      ask;
  friend void PrintTo(const DestroyingQuestion& c, std::ostream* out) { *out << c.name; }
};

class DestroyingQuestionKeys : public QtDialogsTest,
                               public ::testing::WithParamInterface<DestroyingQuestion> {
 protected:
  // The answers after the keys, pressed on whatever has the focus; none while still open.
  std::optional<bool> answerAfter(const std::vector<Qt::Key>& keys) {
    // The callback writes into this local by reference, so each key sequence has to end with a key
    // that answers the question before the function returns.
    std::optional<bool> dropped;
    GetParam().ask(presenter, fixture.texts, [&](bool value) { dropped = value; });
    QDialog* dialog = presenter.currentDialog();
    EXPECT_NE(dialog, nullptr);
    for (const Qt::Key key : keys) {
      // Read anew for each key because Tab moves the focus. QWidget::focusWidget gives the child
      // that last took the focus within the dialog, so this does not depend on the desktop making
      // the dialog the active window.
      QWidget* focus = dialog->focusWidget();
      // ASSERT_NE cannot be used in a function that returns a value, so the check is an EXPECT and
      // the break keeps a null pointer from being passed to keyClick.
      EXPECT_NE(focus, nullptr);
      if (focus == nullptr) {
        break;
      }
      QTest::keyClick(focus, key);
    }
    return dropped;
  }
};

// Each line opens a fresh dialog, so the focus starts again from its first place. For the delete
// question, Tab goes from Cancel to Delete and Return gives true, while Tab followed by Backtab is
// on Cancel again and Return gives false.
TEST_P(DestroyingQuestionKeys, EnterKeepsAndTheDestructiveButtonTakenByTabDrops) {
  EXPECT_EQ(answerAfter({Qt::Key_Return}), false) << "Enter on the question as it opens";
  // Qt reports the main Return key and the keypad's Enter as two different keys, so handling one
  // does not cover the other.
  EXPECT_EQ(answerAfter({Qt::Key_Enter}), false) << "the keypad's Enter too";
  EXPECT_EQ(answerAfter({Qt::Key_Space}), false) << "Space presses the focused Cancel";
  EXPECT_EQ(answerAfter({Qt::Key_Tab, Qt::Key_Return}), true);
  EXPECT_EQ(answerAfter({Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return}), false);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DestroyingQuestionKeys,
    ::testing::Values(
        DestroyingQuestion{"Delete",
                           [](QtDialogPresenter& p, const services::AppLocalizations& texts,
                              std::function<void(bool)> done) {
                             showConfirmDialog(p, texts, "Delete Task", "Buy milk", "Delete",
                                               [done](std::optional<bool> a) {
                                                 // Comparing with an engaged true folds Cancel's
                                                 // false and Escape's none into the same result,
                                                 // false: nothing is dropped.
                                                 done(a == std::optional<bool>(true));
                                               });
                           }},
        DestroyingQuestion{"DelForever",
                           [](QtDialogPresenter& p, const services::AppLocalizations& texts,
                              std::function<void(bool)> done) {
                             showConfirmDialog(p, texts, "Del Forever", "Buy milk", "Del Forever",
                                               [done](std::optional<bool> a) {
                                                 done(a == std::optional<bool>(true));
                                               });
                           }},
        DestroyingQuestion{"TagDelete",
                           [](QtDialogPresenter& p, const services::AppLocalizations& texts,
                              std::function<void(bool)> done) {
                             showChoiceDialog(p, texts, "work", "Copy or delete \"work\"?",
                                              {{"Delete", "delete"}, {"Copy", "copy"}},
                                              [done](std::optional<std::string> a) {
                                                // The choice dialog answers with the option's value,
                                                // not its label. Here "copy" and none both count as
                                                // kept; Tab from Cancel must land on Delete, the
                                                // first option, for the shared key sequences to
                                                // hold.
                                                done(a == std::optional<std::string>("delete"));
                                              });
                           }},
        DestroyingQuestion{"UnsavedChanges",
                           [](QtDialogPresenter& p, const services::AppLocalizations& texts,
                              std::function<void(bool)> done) {
                             // Discard is the dropping answer; Enter saves.
                             showUnsavedChangesDialog(p, texts, [done](std::optional<bool> a) {
                               // The sense is turned round here: false means discard and so
                               // becomes dropped = true, whereas true (save) and none both become
                               // false. Enter on the opened dialog answers true, which the shared
                               // test sees as kept.
                               done(a == std::optional<bool>(false));
                             });
                           }}),
    [](const auto& testCase) { return testCase.param.name; });

struct SwatchKeysCase {
  std::string name;
  std::vector<Qt::Key> keys;
  // The palette's index of the colour chosen; none when the picker chose nothing.
  std::optional<std::size_t> chosen;
  friend void PrintTo(const SwatchKeysCase& c, std::ostream* out) { *out << c.name; }
};

class ColorPickerKeys : public QtDialogsTest,
                        public ::testing::WithParamInterface<SwatchKeysCase> {};

// The picker reports a colour through its callback and reports nothing when it is left, so the
// colours are gathered in a vector: an empty one means no choice, and a second call for one choice
// would show as an extra entry.
TEST_P(ColorPickerKeys, ArrowsMoveBetweenTheSwatchesAndEnterOrSpaceChooses) {
  std::vector<model::Color> picked;
  showColorPicker(presenter, fixture.texts, std::nullopt,
                  [&](model::Color color) { picked.push_back(color); });
  QDialog* dialog = open("colorPickerDialog");
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->focusWidget(), nullptr);
  EXPECT_EQ(dialog->focusWidget()->objectName(), QStringLiteral("colorSwatch0"));
  for (const Qt::Key key : GetParam().keys) {
    // The focused swatch is looked up before each key, as the arrows work by moving the focus. The
    // last key of each case closes the picker, so no key may follow it.
    QTest::keyClick(dialog->focusWidget(), key);
  }
  std::vector<model::Color> expected;
  if (GetParam().chosen) {
    // The palette itself supplies the expected colour, so changing a colour's value leaves the
    // cases valid; at() throws if a case names an index beyond the palette.
    expected.push_back(paletteColors().at(*GetParam().chosen));
  }
  EXPECT_EQ(picked, expected);
  // The closed dialog still exists here, since its deletion is deferred, so it can be asked
  // whether it is visible. Escape has to close it just as a choice does.
  EXPECT_FALSE(dialog->isVisible());
}

// The indices follow a grid ten swatches wide, filled row by row. Down from 0 gives 10; Down,
// Right, Up goes 0, 10, 11, 1. Right, Left, Left goes 0, 1, 0 and stays at 0, without wrapping to
// the end. Changing the number of columns means changing these numbers.
INSTANTIATE_TEST_SUITE_P(
    Keys, ColorPickerKeys,
    ::testing::Values(
        SwatchKeysCase{"EnterOnTheFirst", {Qt::Key_Return}, 0},
        SwatchKeysCase{"RightRightEnter", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, 2},
        SwatchKeysCase{
            "LeftStopsAtTheStart", {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Enter}, 0},
        SwatchKeysCase{"DownIsTheNextRow", {Qt::Key_Down, Qt::Key_Space}, 10},
        SwatchKeysCase{"DownRightUp", {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}, 1},
        SwatchKeysCase{"Escape", {Qt::Key_Right, Qt::Key_Escape}, std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

// Titles and messages can hold text the user typed. A QLabel left to detect the format would take
// these tags for rich text and hide them, so both labels must be set to plain text.
TEST_F(QtDialogsTest, AConfirmDialogShowsItsTextsAsPlainTextAndTheConfirmButtonInTheErrorColour) {
  showConfirmDialog(presenter, fixture.texts, "<b>Title</b>", "<i>message</i>", "Delete",
                    [](std::optional<bool>) {});
  QDialog* dialog = open("confirmDialog");
  ASSERT_NE(dialog, nullptr);
  auto* title = child<QLabel>(dialog, "dialogTitle");
  auto* message = child<QLabel>(dialog, "dialogMessage");
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->text(), QStringLiteral("<i>message</i>"));
  EXPECT_EQ(buttonTexts(dialog),
            (std::vector<QString>{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
  // The colour is checked through the role property on the button rather than by reading pixels,
  // so the test does not depend on the theme's actual shade.
  EXPECT_EQ(child<QPushButton>(dialog, "confirmDialogConfirm")->property("qmRole").toString(),
            QStringLiteral("textError"));
  EXPECT_GE(dialog->minimumWidth(), 320);
  EXPECT_LE(dialog->maximumWidth(), 560);
  // Closes the dialog before the fixture is taken down; the callback here ignores the answer.
  dialog->reject();
}

TEST_F(QtDialogsTest, AChoiceDialogOffersCancelFirstThenTheOptionsInOrder) {
  // Begins with a value that no button gives, so neither "copy" nor none can be mistaken for a
  // callback that did not run.
  std::optional<std::string> answer = "unset";
  showChoiceDialog(presenter, fixture.texts, "work", "Copy or delete \"work\"?",
                   {{"Delete", "delete"}, {"Copy", "copy"}},
                   [&](std::optional<std::string> value) { answer = value; });
  QDialog* dialog = open("choiceDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(buttonTexts(dialog),
            (std::vector<QString>{QStringLiteral("Cancel"), QStringLiteral("Delete"),
                                  QStringLiteral("Copy")}));
  // Within one dialog the delete option carries the error role and the copy option the ordinary
  // one, so the role is set for each option and not for the dialog as a whole.
  EXPECT_EQ(child<QPushButton>(dialog, "choiceDialogOption-delete")->property("qmRole"),
            QStringLiteral("textError"));
  EXPECT_EQ(child<QPushButton>(dialog, "choiceDialogOption-copy")->property("qmRole"),
            QStringLiteral("text"));
  child<QPushButton>(dialog, "choiceDialogOption-copy")->click();
  EXPECT_EQ(answer, "copy");

  // The answer still holds "copy" from the first dialog, so the none expected below must come from
  // this second one.
  showChoiceDialog(presenter, fixture.texts, "work", "?", {{"Copy", "copy"}},
                   [&](std::optional<std::string> value) { answer = value; });
  child<QPushButton>(open("choiceDialog"), "choiceDialogCancel")->click();
  EXPECT_EQ(answer, std::nullopt) << "Cancel answers none, like Escape";
}

TEST_F(QtDialogsTest, TheUnsavedChangesDialogAsksInTheActiveLanguage) {
  // Supplies just the Chinese texts. The dialog still opens through the presenter of the test
  // class, which shows that the language comes from the texts passed in and not from the
  // presenter.
  test::PageFixture chinese("zh");
  std::optional<bool> answer;
  showUnsavedChangesDialog(presenter, chinese.texts,
                           [&](std::optional<bool> value) { answer = value; });
  QDialog* dialog = open("unsavedChangesDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(child<QLabel>(dialog, "dialogTitle")->text(), QStringLiteral("保存更改"));
  EXPECT_EQ(child<QLabel>(dialog, "dialogMessage")->text(),
            QStringLiteral("有未保存的更改，退出前要保存吗？"));
  EXPECT_EQ(buttonTexts(dialog),
            (std::vector<QString>{QStringLiteral("不保存"), QStringLiteral("保存")}));
  // Discard answers false, which differs from the none that the variable starts with, so the check
  // also proves that the callback ran.
  child<QPushButton>(dialog, "unsavedChangesDiscard")->click();
  EXPECT_EQ(answer, false);
}

// The same request is opened twice, first confirmed and then left. Both answers go into one
// vector, which shows their order and that each dialog answered once.
TEST_F(QtDialogsTest, ATextInputDialogAnswersTheTextOnConfirmAndNoneOnEscape) {
  std::vector<std::optional<std::string>> answers;
  const TextInputDialogRequest request{.objectName = "addTagDialog",
                                       .title = "Add",
                                       .hint = "Tag",
                                       .initialText = "",
                                       .cancelLabel = "Cancel",
                                       .confirmLabel = "Confirm"};
  presenter.showTextInput(request,
                          [&](std::optional<std::string> text) { answers.push_back(text); });
  QDialog* dialog = open("addTagDialog");
  ASSERT_NE(dialog, nullptr);
  auto* field = child<QLineEdit>(dialog, "dialogField");
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Tag"));
  // The spaces at both ends and the non-ASCII letters are deliberate: the answer must be the text
  // as typed, untrimmed and intact in UTF-8. Trimming is left to whoever asked.
  field->setText(QStringLiteral(" 标签 "));
  QTest::keyClick(field, Qt::Key_Return);
  presenter.showTextInput(request,
                          [&](std::optional<std::string> text) { answers.push_back(text); });
  // The dialog is looked up again because the first one is closed. Typing before Escape shows that
  // text already entered is dropped and the answer is none, not "x".
  QTest::keyClicks(child<QLineEdit>(open("addTagDialog"), "dialogField"), QStringLiteral("x"));
  QTest::keyClick(open("addTagDialog"), Qt::Key_Escape);
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{" 标签 ", std::nullopt}));
}

// An answer is the index into the rows of the request, counted from 0. One click on a row both
// picks it and closes the dialog, as there is no confirm button to press.
TEST_F(QtDialogsTest, AListDialogAnswersThePickedRowAndNoneWhenCancelled) {
  std::vector<std::optional<std::size_t>> answers;
  const ListDialogRequest request{
      .objectName = "selectDialog",
      .title = "Select Category",
      .rows = {{"None", false}, {"Work", true}, {"Home", false}},
      .cancelLabel = "Cancel",
  };
  presenter.showList(request, [&](std::optional<std::size_t> row) { answers.push_back(row); });
  auto* list = child<QListView>(open("selectDialog"), "dialogList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentIndex().row(), 1) << "the keyboard starts on the chosen row";
  // visualRect gives coordinates of the list's viewport, so the click must go to the viewport and
  // not to the list, whose own origin can differ by its frame.
  const QRect home = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, home.center());
  presenter.showList(request, [&](std::optional<std::size_t> row) { answers.push_back(row); });
  // The key is sent to the list, where the keyboard focus of a real user would be, so the test
  // also covers Escape getting from the list to the dialog.
  QTest::keyClick(child<QListView>(open("selectDialog"), "dialogList"), Qt::Key_Escape);
  presenter.showList(request, [&](std::optional<std::size_t> row) { answers.push_back(row); });
  child<QPushButton>(open("selectDialog"), "dialogCancel")->click();
  EXPECT_EQ(answers, (std::vector<std::optional<std::size_t>>{2, std::nullopt, std::nullopt}));
}

TEST_F(QtDialogsTest, TheRingOfTheFirstAndTheLastChoiceKeepsClearOfTheDialogsEdges) {
  window.show();
  presenter.showList({.objectName = "selectDialog",
                      .title = "Select Category",
                      .rows = {{"None", false}, {"Work", true}, {"Home", false}},
                      .cancelLabel = "Cancel"},
                     [](std::optional<std::size_t>) {});
  auto* list = child<QListView>(open("selectDialog"), "dialogList");
  ASSERT_NE(list, nullptr);
  list->setFocus();
  // The list opens on row 1, so each key really moves the current row: End to row 2, then Home to
  // row 0. These outer rows are the ones whose focus ring comes nearest to the edges.
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
    SCOPED_TRACE(key == Qt::Key_Home ? "first choice" : "last choice");
    QTest::keyClick(list, key);
    // Lets pending scrolling, layout and painting happen first, so that the room is measured for
    // the row just reached.
    QApplication::processEvents();
    const test::RingRoom room =
        test::ringRoom(*list, list->currentIndex(), activeColorScheme().primary);
    EXPECT_TRUE(test::hasRoomOnEverySide(room, ui::kGap4));
  }
}

// Every kind of dialog, opened over a window that stands away from the screen's corner: the
// dialog is centred on the window, and a long text wraps inside it with all its lines shown.
struct PlacedDialog {
  std::string name;
  const char* objectName;
  // The case decides where the long text goes, be it the message, the title or a label in the
  // content; the test then finds it by its text alone.
  std::function<void(QtDialogPresenter&, const services::AppLocalizations&,
                     const std::string& longText)>
      open;
};

void PrintTo(const PlacedDialog& kind, std::ostream* out) {
  *out << kind.name;
}

class DialogsOverAWindow : public ::testing::TestWithParam<PlacedDialog> {};

TEST_P(DialogsOverAWindow, IsCentredOnTheWindowWithItsTextsWrappedWhole) {
  const std::string english(
      "Deleting this plan also deletes the tasks it made for the days to come; tasks that are "
      "done stay in the record of the days they were done on.");
  const std::string chinese(
      "删除这个计划也会删除它为以后的日子生成的任务；已经完成的任务仍然留在完成那天的记录里，"
      "不会因为删除计划而消失。");
  // The two languages wrap differently: English breaks at its spaces, whereas the Chinese text has
  // none and must break between characters. Each pass builds its own window and presenter, so
  // nothing carries over.
  for (const std::string& text : {english, chinese}) {
    SCOPED_TRACE(text);
    test::PageFixture fixture;
    QWidget window;
    window.resize(800, 600);
    const QRect screen = window.screen()->availableGeometry();
    // Takes a tenth of the free screen area off each side. With 1920 by 1080 free, the window
    // starts 192 in and 108 down and measures 1536 by 864.
    window.setGeometry(screen.adjusted(screen.width() / 10, screen.height() / 10,
                                       -screen.width() / 10, -screen.height() / 10));
    window.show();
    // The window's frame and position are settled by the platform after show(), so the test waits
    // for it to appear before the dialog is placed by it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtDialogPresenter presenter(&window);
    GetParam().open(presenter, fixture.texts, text);
    // QPointer turns null if the dialog is deleted while the waits below run the event loop; a
    // plain pointer would be left dangling.
    QPointer<QDialog> dialog = presenter.currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QString::fromUtf8(GetParam().objectName));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Runs the event loop for a short while longer, so that layout and moves posted during showing
    // are done before anything is measured.
    QTest::qWait(20);

    const QPoint offset = dialog->frameGeometry().center() - window.frameGeometry().center();
    // One pixel is allowed because QRect::center works in whole numbers. A window 801 wide has its
    // centre at 400; a dialog 400 wide placed at 200 covers 200 to 599 and has its centre at 399.
    EXPECT_LE(std::abs(offset.x()), 1) << "beside the window's middle";
    EXPECT_LE(std::abs(offset.y()), 1) << "above or below the window's middle";
    EXPECT_LE(dialog->width(), ui::kDialogMaxWidth);

    // Without this flag the test would pass for a dialog that shows the text nowhere, as the
    // checks in the loop would simply be skipped.
    bool found = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text() != QString::fromStdString(text)) {
        continue;
      }
      found = true;
      EXPECT_TRUE(label->wordWrap());
      // heightForWidth tells how tall the wrapped text is at the width the label really got, so a
      // smaller label would cut off lines.
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "its last line is cut";
      // The bound lies between one line and two. With a line spacing of 20 it is 30: a single line
      // of about 20 fails and two lines of 40 pass.
      EXPECT_GT(label->height(), label->fontMetrics().lineSpacing() * 3 / 2)
          << "a text wider than the dialog stands on one line";
      // A label's own rectangle is relative to its parent, which may be nested inside the dialog,
      // so its corner is mapped to the dialog before the two are compared.
      const QRect inDialog(label->mapTo(dialog.data(), QPoint(0, 0)), label->size());
      EXPECT_TRUE(dialog->rect().contains(inDialog)) << "the text runs past the dialog's edge";
    }
    EXPECT_TRUE(found) << "no label shows the text";
    dialog->reject();
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, DialogsOverAWindow,
    ::testing::Values(
        PlacedDialog{"Message", "confirmDialog",
                     [](QtDialogPresenter& presenter, const services::AppLocalizations& texts,
                        const std::string& text) {
                       showConfirmDialog(presenter, texts, "Delete", text, "Delete",
                                         [](std::optional<bool>) {});
                     }},
        // A long title wraps like a message.
        PlacedDialog{"TextInput", "renameDialog",
                     [](QtDialogPresenter& presenter, const services::AppLocalizations&,
                        const std::string& text) {
                       presenter.showTextInput({.objectName = "renameDialog",
                                                .title = text,
                                                .hint = "Name",
                                                .initialText = "",
                                                .cancelLabel = "Cancel",
                                                .confirmLabel = "Rename"},
                                               [](std::optional<std::string>) {});
                     }},
        PlacedDialog{"Content", "probeDialog",
                     [](QtDialogPresenter& presenter, const services::AppLocalizations&,
                        const std::string& text) {
                       presenter.showContent(
                           {.objectName = "probeDialog",
                            .title = "Probe",
                            .content =
                                [text](DialogFinish) {
                                  // The content is built when the dialog asks for it, not when the
                                  // request is written. The lambda therefore holds its own copy of
                                  // the text and does not rely on the caller's string still being
                                  // there.
                                  auto* content = new QWidget;
                                  auto* column = new QVBoxLayout(content);
                                  // Takes away the layout's default margins, so the content adds
                                  // no space of its own around the label.
                                  column->setContentsMargins(0, 0, 0, 0);
                                  QLabel* label = makeLabel(QString::fromStdString(text),
                                                            TypeRole::body, "probeText");
                                  label->setWordWrap(true);
                                  // Aligned, the layout gives it no more than its
                                  // hint's width.
                                  column->addWidget(label, 0, Qt::AlignHCenter);
                                  return content;
                                },
                            .buttons = {{.label = "OK", .value = "ok", .objectName = "probeOk"}},
                            .defaultValue = std::nullopt,
                            .placement = DialogPlacement::centred},
                           [](std::optional<std::string>) {});
                     }}),
    [](const ::testing::TestParamInfo<PlacedDialog>& kind) { return kind.param.name; });

TEST(SelectListModel, IsAWellBehavedListWithTheChoiceAsARole) {
  // Called for its effect: the application object is set up before the model and its tester are
  // used.
  test::widgetApplication();
  SelectListModel model({{"None", true}, {"A long category name", false}});
  // The tester checks the model against Qt's rules for item models, and in Fatal mode a broken
  // rule ends the whole test program instead of failing one check.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(),
            QStringLiteral("A long category name"));
  EXPECT_TRUE(model.data(model.index(0), SelectListModel::SelectedRole).toBool());
  EXPECT_FALSE(model.data(model.index(1), SelectListModel::SelectedRole).toBool());
  // Row 5 lies past the two rows, so index() gives an invalid index, and data() must answer that
  // with an empty QVariant rather than read beyond the rows.
  EXPECT_FALSE(model.data(model.index(5), Qt::DisplayRole).isValid());
}

// The select dialog through the scripted presenter: which rows it shows and what a pick means.
class SelectDialogTest : public ::testing::Test {
 protected:
  struct Category {
    std::string name;
    int id;
    friend bool operator==(const Category&, const Category&) = default;
  };

  test::PageFixture fixture;
  std::vector<Category> categories{{"Work", 1}, {"Home", 2}};
  // Two levels of absence are kept apart: an entry that is none means the None row was picked,
  // while no entry at all means the dialog was cancelled.
  std::vector<std::optional<Category>> changes;
  void open(std::optional<Category> value) {
    // The None row is put in front of the items, so row 0 stands for no value and row n for
    // categories[n - 1]. With Work and Home, row 2 is Home.
    showSelectDialogOf<Category>(fixture.dialogs, fixture.texts, "Category", "None", categories,
                                 value,
                                 [this](std::optional<Category> c) { changes.push_back(c); });
  }
};

TEST_F(SelectDialogTest, WithNoValueTheNoneRowIsSelected) {
  open(std::nullopt);
  const auto& record = fixture.dialogs.last();
  // The title is made from the name passed in: "Category" becomes "Select Category".
  EXPECT_EQ(record.title, "Select Category");
  ASSERT_EQ(record.rows.size(), 3U);
  EXPECT_EQ(record.rows[0], (ListDialogRow{"None", true}));
  EXPECT_EQ(record.rows[1], (ListDialogRow{"Work", false}));
  EXPECT_EQ(record.rows[2], (ListDialogRow{"Home", false}));
}

TEST_F(SelectDialogTest, PicksGiveTheItemOrNoneAndCancelGivesNothing) {
  open(Category{"Home", 2});
  EXPECT_TRUE(fixture.dialogs.last().rows[2].selected);
  categories.clear();  // the open dialog keeps the items it was opened with
  fixture.dialogs.answerOpen(Scripted::pick(2));
  // The categories are empty by now, so this dialog has nothing but its None row; row 0 can still
  // be picked and gives none.
  open(std::nullopt);
  fixture.dialogs.answerOpen(Scripted::pick(0));
  open(std::nullopt);
  fixture.dialogs.answerOpen(Scripted::dismiss());
  // Three dialogs leave two entries: Home from row 2, none from row 0, and nothing from the
  // dismissed one.
  EXPECT_EQ(changes, (std::vector<std::optional<Category>>{Category{"Home", 2}, std::nullopt}));
}

// English joins the verb and the name with a space, Chinese without one, so the joining has to
// come from the translated texts and not from the dialog's code.
TEST(SelectDialogChinese, TitleHasNoSpace) {
  test::PageFixture fixture("zh");
  showSelectDialog(fixture.dialogs, fixture.texts, {"分类", "无", {"工作"}, 0},
                   [](std::optional<std::size_t>) {});
  EXPECT_EQ(fixture.dialogs.last().title, "选择分类");
  EXPECT_EQ(fixture.dialogs.last().buttons.front().label, "取消");
}

TEST(ScriptedDialogPresenter, AnswersOnTheNextTurnAndRefusesAnswersThatDoNotFit) {
  test::PageFixture fixture;
  std::vector<std::optional<bool>> answers;
  // Queued before the dialog opens. The scripted answer names the button by its value, the string
  // "true", which the confirm dialog turns into a bool for its caller.
  fixture.dialogs.queue(Scripted::button("true"));
  showConfirmDialog(fixture.dialogs, fixture.texts, "t", "m", "Delete",
                    [&](std::optional<bool> a) { answers.push_back(a); });
  EXPECT_TRUE(answers.empty()) << "a scripted answer arrives after the call, as a real one does";
  fixture.run();
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true}));

  // The queue is empty now, so this dialog stays open until the test answers it by hand.
  showConfirmDialog(fixture.dialogs, fixture.texts, "t", "m", "Delete",
                    [&](std::optional<bool> a) { answers.push_back(a); });
  EXPECT_EQ(fixture.dialogs.openCount(), 1U);
  // The confirm dialog has no button with the value "maybe", so the presenter throws. A mistyped
  // script thus fails loudly instead of passing as some other answer.
  EXPECT_THROW(fixture.dialogs.answerOpen(Scripted::button("maybe")), std::logic_error);
  // The records keep the dialog already answered beside the one opened after it, hence two,
  // although the open count above was one.
  EXPECT_EQ(fixture.dialogs.records().size(), 2U);
}

}  // namespace
}  // namespace qm::pages
