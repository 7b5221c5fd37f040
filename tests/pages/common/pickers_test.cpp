/*
 * Drives small form widgets with simulated keys, clicks and scripted dialog answers, then compares
 * the values their callbacks recorded with the ones expected. The fixtures collect callback
 * arguments in vectors, so a test can check the order and number of reports as well as the final
 * state. Some effects arrive late: a wheel jump needs the event loop to run, and a dialog answer
 * must be queued before the click that opens the dialog and then carried through by the page
 * fixture's run. Most widgets here are never shown, so visibility is asked relative to the parent
 * widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <string>
#include <vector>

#include "engine/settingseditcontroller.h"
#include "pages/common/integerfield.h"
#include "pages/common/newitemheader.h"
#include "pages/common/tageditor.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

using test::child;
using Scripted = ScriptedDialogPresenter::Scripted;

// Five rows give valid indexes 0 to 4; the jump cases below rely on 5 being exactly one past the
// last.
const QStringList kHours{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"),
                         QStringLiteral("03"), QStringLiteral("04")};

// Member order matters: the application must exist before a widget is built, and the vector the
// callback writes to must be constructed before the wheel and outlive it.
class WheelPickerTest : public ::testing::Test {
 protected:
  QApplication& app = test::widgetApplication();
  std::vector<int> turned;
  WheelPicker wheel{kHours, 1, 120, [this](int index) { turned.push_back(index); }};
};

TEST_F(WheelPickerTest, IsABoxOfTheGivenWidthAndStartsOnTheGivenRow) {
  EXPECT_EQ(wheel.size(), QSize(120, ui::kWheelHeight));
  EXPECT_EQ(wheel.currentIndex(), 1);
  EXPECT_TRUE(turned.empty());
}

// Starting on row 1, Down reports 2, End reports 4, the second Down has nowhere to go and reports
// nothing, and Home reports 0. Four keys therefore leave three entries.
TEST_F(WheelPickerTest, TurningTheWheelReportsEachNewRowAndStopsAtTheEnds) {
  QTest::keyClick(&wheel, Qt::Key_Down);
  QTest::keyClick(&wheel, Qt::Key_End);
  QTest::keyClick(&wheel, Qt::Key_Down);
  QTest::keyClick(&wheel, Qt::Key_Home);
  EXPECT_EQ(turned, (std::vector<int>{2, 4, 0}));
  // A click on the row below the middle turns the wheel one row.
  QTest::mouseClick(&wheel, Qt::LeftButton, {},
                    QPoint(60, ui::kWheelHeight / 2 + ui::kWheelRowHeight));
  // Home left the wheel on row 0, so one row further is row 1.
  EXPECT_EQ(wheel.currentIndex(), 1);
}

// One call of setSelectedIndex on a wheel that starts on row 1: the index given, and the row
// expected once events have run. The name becomes part of the test's name.
struct JumpCase {
  std::string name;
  int given;
  int shown;
  friend void PrintTo(const JumpCase& c, std::ostream* out) { *out << c.name; }
};

class WheelPickerJumps : public WheelPickerTest, public ::testing::WithParamInterface<JumpCase> {};

// The row is read twice because the jump is deferred: straight after the call the wheel is still
// on row 1, and only processing events brings it to the new row.
TEST_P(WheelPickerJumps, ToANewIndexInRangeOnceTheFrameIsDrawn) {
  wheel.setSelectedIndex(GetParam().given);
  EXPECT_EQ(wheel.currentIndex(), 1) << "not inside the call";
  QApplication::processEvents();
  EXPECT_EQ(wheel.currentIndex(), GetParam().shown);
}

// Indexes outside 0 to 4 are ignored, not clamped: 5 and -1 both leave the wheel on row 1, where
// clamping would have shown 4 and 0.
INSTANTIATE_TEST_SUITE_P(Indexes, WheelPickerJumps,
                         ::testing::Values(JumpCase{"InRange", 3, 3}, JumpCase{"Last", 4, 4},
                                           JumpCase{"TheNumberOfTexts", 5, 1},
                                           JumpCase{"Negative", -1, 1},
                                           JumpCase{"TheSameAsGiven", 1, 1}),
                         [](const auto& testCase) { return testCase.param.name; });

// A given index is compared with the last one given, not with the row now shown. Here the
// constructor gave 1 and the user turned to 2, so giving 1 again changes nothing, while 0 differs
// from 1 and does jump.
TEST_F(WheelPickerTest, AnIndexEqualToThePreviouslyGivenOneIsNoJumpEvenAfterTheUserTurned) {
  QTest::keyClick(&wheel, Qt::Key_Down);
  wheel.setSelectedIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(wheel.currentIndex(), 2) << "the owner gave nothing new";
  wheel.setSelectedIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(wheel.currentIndex(), 0);
}

// The wheel is deleted while its jump to row 3 is still pending. Processing events afterwards must
// neither touch the deleted widget nor call its callback.
TEST_F(WheelPickerTest, AWheelThatIsGoneDoesNotJump) {
  auto* doomed = new WheelPicker(kHours, 0, 80, [this](int index) { turned.push_back(index); });
  doomed->setSelectedIndex(3);
  delete doomed;
  QApplication::processEvents();
  EXPECT_TRUE(turned.empty());
}

class IntegerFieldTest : public ::testing::Test {
 protected:
  QApplication& app = test::widgetApplication();

  // Builds the same field with or without a validator; without one the validator is an empty
  // function, which the field must accept. The change callback writes to this fixture, so a field
  // must not outlive it.
  IntegerField::Input input(bool validated) {
    return IntegerField::Input{
        .initialText = "30",
        .label = "Log cleanup (days)",
        .supportText = "Older entries are removed at start",
        .hintText = "30",
        .keyboard = KeyboardKind::number,
        .validator = validated ? IntegerField::Validator(engine::validateNonNegativeInt)
                               : IntegerField::Validator(),
        .onChanged = [this](const std::string& text) { changes.push_back(text); },
    };
  }
  // Replaces the text through key events, so the field reacts as it would to a user. Clearing and
  // each typed character are separate edits, which is why the tests look at the last recorded
  // change and not at the number of changes.
  static void retype(IntegerField& field, const QString& text) {
    auto* edit = field.lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  std::vector<std::string> changes;
};

// The validator marks a value but does not hold it back: "-5" reaches the callback along with the
// error. Empty text counts as valid, so clearing the field removes the message.
TEST_F(IntegerFieldTest, ANegativeNumberIsMarkedAndStillPassedOnAndEmptyingRemovesTheMark) {
  IntegerField field(input(true));
  EXPECT_EQ(child<QLabel>(&field, "fieldLabel")->text(), QStringLiteral("Log cleanup (days)"));
  EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("30"));
  retype(field, QStringLiteral("-5"));
  EXPECT_EQ(changes.back(), "-5");
  EXPECT_EQ(field.errorText(), "Must be a non-negative integer");
  auto* error = child<QLabel>(&field, "fieldError");
  EXPECT_TRUE(error->isVisibleTo(&field));
  EXPECT_EQ(error->text(), QStringLiteral("Must be a non-negative integer"));
  // The support text gives way to the error while one is shown.
  EXPECT_FALSE(child<QLabel>(&field, "fieldSupport")->isVisibleTo(&field));
  field.lineEdit()->selectAll();
  QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(changes.back(), "");
  EXPECT_EQ(field.errorText(), std::nullopt);
  EXPECT_FALSE(error->isVisibleTo(&field));
}

TEST_F(IntegerFieldTest, WithoutAValidatorNoMessageIsEverShown) {
  IntegerField field(input(false));
  retype(field, QStringLiteral("abc"));
  EXPECT_EQ(changes.back(), "abc");
  EXPECT_EQ(field.errorText(), std::nullopt);
  EXPECT_FALSE(child<QLabel>(&field, "fieldError")->isVisibleTo(&field));
}

// Two comparisons decide whether a new initial text is applied. Giving "7" while "7" is already
// typed leaves the text and the cursor alone; giving "12" replaces it; giving "12" again after the
// user typed "13" is no change from the last given value, so the typing stays.
TEST_F(IntegerFieldTest, ANewInitialTextReplacesTheTextOnlyWhenItDiffersFromWhatIsThere) {
  IntegerField field(input(true));
  retype(field, QStringLiteral("7"));
  field.lineEdit()->setCursorPosition(0);
  field.setInitialText("7");
  EXPECT_EQ(field.text(), QStringLiteral("7"));
  EXPECT_EQ(field.lineEdit()->cursorPosition(), 0) << "the field was left untouched";
  field.setInitialText("12");
  EXPECT_EQ(field.text(), QStringLiteral("12"));
  retype(field, QStringLiteral("13"));
  field.setInitialText("12");
  EXPECT_EQ(field.text(), QStringLiteral("13")) << "the same initial text again is nothing new";
}

class TagEditorTest : public ::testing::Test {
 protected:
  // Replaces the editor held by the fixture, so a pointer from an earlier call is dead afterwards.
  // It must run before chips(), which reads that editor.
  TagEditor* make(std::vector<std::string> tags) {
    editor = std::make_unique<TagEditor>(
        fixture.context(), "Tags", std::move(tags), Icon::label,
        [this](const std::string& tag) { added.push_back(tag); },
        [this](const std::string& tag) { deleted.push_back(tag); });
    return editor.get();
  }
  // Counts only chips that would be visible if the editor were shown, so a hidden chip still among
  // the children is left out.
  std::vector<QPushButton*> chips() const {
    std::vector<QPushButton*> shown;
    for (auto* chip : editor->findChildren<QPushButton*>(QStringLiteral("tagChip"))) {
      if (chip->isVisibleTo(editor.get())) {
        shown.push_back(chip);
      }
    }
    return shown;
  }

  // Declared before the editor so that it is destroyed after it: the editor is built on this
  // fixture's context.
  test::PageFixture fixture;
  std::unique_ptr<TagEditor> editor;
  std::vector<std::string> added;
  std::vector<std::string> deleted;
};

// A scripted answer to the add dialog and the tags the callback should then receive; an empty list
// means it is not called.
struct AddCase {
  std::string name;
  Scripted answer;
  std::vector<std::string> added;
  friend void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }
};

class TagEditorAdds : public TagEditorTest, public ::testing::WithParamInterface<AddCase> {};

// The answer is queued before the click, since the dialog takes it from the queue, and the
// callback is checked only after run().
TEST_P(TagEditorAdds, TheTrimmedTextOfAConfirmedDialog) {
  make({"home", "work"});
  fixture.dialogs.queue(GetParam().answer);
  child<QToolButton>(editor.get(), "tagEditorAdd")->click();
  fixture.run();
  const auto& record = fixture.dialogs.last();
  EXPECT_EQ(record.kind, ScriptedDialogPresenter::Kind::textInput);
  EXPECT_EQ(record.title, "Add");
  EXPECT_EQ(record.message, "Tag") << "the hint";
  EXPECT_EQ(added, GetParam().added);
}

// Trimming also covers the ideographic space U+3000, and text that is blank after trimming is
// dropped. A duplicate is still passed on: "home" is already a tag, yet the callback receives it,
// so handling duplicates is left to the owner.
INSTANTIATE_TEST_SUITE_P(
    Answers, TagEditorAdds,
    ::testing::Values(AddCase{"Plain", Scripted::typed("gym"), {"gym"}},
                      AddCase{"SpacesAround", Scripted::typed("  gym \t"), {"gym"}},
                      AddCase{"FullWidthSpaces", Scripted::typed("\u3000健身\u3000"), {"健身"}},
                      AddCase{"SpacesOnly", Scripted::typed("   "), {}},
                      AddCase{"ADuplicate", Scripted::typed("home"), {"home"}},
                      AddCase{"Cancelled", Scripted::dismiss(), {}}),
    [](const auto& testCase) { return testCase.param.name; });

// The tooltip stays English even under the Chinese locale.
TEST_F(TagEditorTest, ShowsChipsOnlyWhenThereAreTagsAndTheAddTooltipIsEnglish) {
  test::PageFixture chinese("zh");
  TagEditor empty(chinese.context(), "标签", {}, Icon::label, {}, {});
  EXPECT_FALSE(child<QWidget>(&empty, "tagEditorChips")->isVisibleTo(&empty));
  EXPECT_EQ(child<QToolButton>(&empty, "tagEditorAdd")->toolTip(), QStringLiteral("Add Tag"));
  make({"home", "长一点的标签", "R&D"});
  ASSERT_EQ(chips().size(), 3U);
  EXPECT_EQ(chips()[1]->text(), QStringLiteral("长一点的标签"));
  // Qt reads a single ampersand in button text as a mnemonic marker, so the chip doubles it to
  // display one.
  EXPECT_EQ(chips()[2]->text(), QStringLiteral("R&&D")) << "shown as R&D, not as a shortcut";
  editor->setTags({"home"});
  EXPECT_EQ(chips().size(), 1U);
}

// The dialog identifies the answer by the button id "copy", while the labels are checked
// separately. Copying also shows a snackbar and must leave the delete callback uncalled.
TEST_F(TagEditorTest, AChipAsksToCopyOrDeleteAndCopyPutsTheTagOnTheClipboard) {
  make({"home"});
  fixture.dialogs.queue(Scripted::button("copy"));
  chips()[0]->click();
  fixture.run();
  const auto& record = fixture.dialogs.last();
  EXPECT_EQ(record.title, "home");
  EXPECT_EQ(record.message, "Copy or delete \"home\"?");
  ASSERT_EQ(record.buttons.size(), 3U);
  EXPECT_EQ(record.buttons[0].label, "Cancel");
  EXPECT_EQ(record.buttons[1].label, "Delete");
  EXPECT_EQ(record.buttons[1].style, ButtonStyle::destructive);
  EXPECT_EQ(record.buttons[2].label, "Copy");
  EXPECT_EQ(fixture.clipboard.text(), "home");
  EXPECT_EQ(fixture.snackbars.shown, (std::vector<std::string>{"Copied to clipboard"}));
  EXPECT_TRUE(deleted.empty());
}

// The second round dismisses the dialog, so the count of deletions stays at one from the first.
TEST_F(TagEditorTest, DeleteCallsOnDeleteAndCancelDoesNothing) {
  make({"home"});
  fixture.dialogs.queue(Scripted::button("delete"));
  chips()[0]->click();
  fixture.run();
  EXPECT_EQ(deleted, (std::vector<std::string>{"home"}));
  fixture.dialogs.queue(Scripted::dismiss());
  chips()[0]->click();
  fixture.run();
  EXPECT_EQ(deleted.size(), 1U);
  EXPECT_TRUE(fixture.clipboard.written.empty());
}

TEST(TagEditorChinese, AsksInChinese) {
  test::PageFixture fixture("zh");
  TagEditor editor(fixture.context(), "标签", {"工作"}, Icon::label, {}, {});
  fixture.dialogs.queue(Scripted::button("copy"));
  editor.findChild<QPushButton*>(QStringLiteral("tagChip"))->click();
  fixture.run();
  EXPECT_EQ(fixture.dialogs.last().message, "复制或删除「工作」？");
  EXPECT_EQ(fixture.dialogs.last().buttons[2].label, "复制");
  EXPECT_EQ(fixture.snackbars.shown.back(), "已复制到剪贴板");
}

// Each button is clicked once and both counters are checked, so swapped callbacks that fire twice
// or not at all would show.
TEST(NewItemHeader, CancelsAndAddsWithABoldAdd) {
  test::PageFixture fixture("zh");
  int cancels = 0;
  int adds = 0;
  NewItemHeader header(
      fixture.texts, "新任务", [&] { ++cancels; }, [&] { ++adds; });
  auto* add = child<QPushButton>(&header, "newItemAdd");
  EXPECT_EQ(add->text(), QStringLiteral("添加"));
  EXPECT_EQ(add->property("qmRole"), QStringLiteral("textStrong"));
  EXPECT_EQ(child<QPushButton>(&header, "newItemCancel")->text(), QStringLiteral("取消"));
  EXPECT_EQ(child<QLabel>(&header, "newItemTitle")->text(), QStringLiteral("新任务"));
  add->click();
  child<QPushButton>(&header, "newItemCancel")->click();
  EXPECT_EQ(adds, 1);
  EXPECT_EQ(cancels, 1);
}

TEST(ImagePlaceholder, IsTheErrorContainerWithABrokenImageIcon) {
  // No fixture creates the application here, and a widget cannot be constructed without one.
  test::widgetApplication();
  ImagePlaceholder placeholder;
  EXPECT_EQ(placeholder.property("qmRole"), QStringLiteral("placeholder"));
  auto* icon = child<QLabel>(&placeholder, "imagePlaceholderIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->text(), iconGlyph(Icon::brokenImage));
}

}  // namespace
}  // namespace qm::pages
