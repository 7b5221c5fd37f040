/*
 * Drives the relationship section, the style section and the shared rows and text fields of the
 * edit pages, most of them against real edit controllers. A section test makes a controller for
 * one kind of draft, wraps it as an EditorItem and builds the section on it. Input goes in through
 * a row, a key or a scripted dialog answer, and the result is read from the controller's draft as
 * well as from the widgets; other steps change the draft or the accounts directly and expect the
 * section to follow. Queued answers are set before the dialog opens, and their outcome is read
 * after fixture.run(). The fixture is declared before controllers and sections, so it is destroyed
 * after them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/planeditcontroller.h"
#include "engine/ptaskeditcontroller.h"
#include "engine/taskeditcontroller.h"
#include "pages/common/boundedtextedit.h"
#include "pages/common/choicefield.h"
#include "pages/common/contentfield.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/stylesection.h"
#include "pages/common/typography.h"
#include "tests/pages/common/sectionfixture.h"

namespace qm::pages {
namespace {

using model::Color;
using model::StyleModel;
using test::child;
using test::uuidOf;
using Scripted = ScriptedDialogPresenter::Scripted;

// Differs from the account ids 1 to 3 used below, so a parent id that ends up in the progress
// field, or the reverse, cannot pass as a match.
const model::UuidBytes kParent = uuidOf(50);

// One controller of each kind the sections are used with, made from a kind name.
struct Controllers {
  // make() sets exactly one of these three pointers, and the accessors below find the kind by
  // testing which one it is.
  std::unique_ptr<engine::PlanEditController> plan;
  std::unique_ptr<engine::TaskEditController> task;
  std::unique_ptr<engine::PTaskEditController> ptask;

  // The progress id and the style reach only a plan or a task. For a potential task both are
  // dropped, so a case that passes them for that kind tests an item without them.
  static Controllers make(model::DraftType kind, bool withParent,
                          std::optional<model::UuidBytes> progress = std::nullopt,
                          std::optional<StyleModel> style = std::nullopt) {
    const std::optional<model::UuidBytes> parent =
        withParent ? std::optional<model::UuidBytes>(kParent) : std::nullopt;
    Controllers c;
    switch (kind) {
      case model::DraftType::plan:
        c.plan = std::make_unique<engine::PlanEditController>(test::plan(parent, progress, style),
                                                              std::nullopt);
        break;
      case model::DraftType::ptask:
        c.ptask = std::make_unique<engine::PTaskEditController>(test::ptask(parent), test::plan());
        break;
      // Any kind other than plan and ptask ends up here as a task, so a new kind needs its own
      // case before it can be tested.
      default:
        c.task = std::make_unique<engine::TaskEditController>(test::task(parent, progress, style));
        break;
    }
    return c;
  }
  // The item leads back to the controller, which is how a section's changes reach the draft, so
  // this object has to outlive the section. Returning it from make() is no problem: a move hands
  // over the pointers and the controllers stay at their addresses.
  EditorItem item() {
    if (plan) {
      return editorItemOf(*plan);
    }
    if (ptask) {
      return editorItemOf(*ptask);
    }
    return editorItemOf(*task);
  }
  // Valid for a plan or a task only: without a plan it goes straight to the task pointer, which is
  // null for a potential task. The same holds for progress().
  std::optional<StyleModel> style() const { return plan ? plan->style() : task->style(); }
  std::optional<model::UuidBytes> progress() const {
    return plan ? plan->progressId() : task->value().link.progressId;
  }
};

// isVisibleTo() asks whether the widget would be visible if the given ancestor were shown, so
// sections can be checked without putting a window on the screen. A null widget counts as not
// shown, which lets a case expect false whether a switch is hidden or was not found.
bool shown(const QWidget* widget, const QWidget* in) {
  return widget && widget->isVisibleTo(in);
}

// ---- Relationship -------------------------------------------------------------------------

struct RelationshipCase {
  std::string name;
  model::DraftType kind;
  bool withParent;
  // Whether a chooser widget exists at all, not merely whether it is visible.
  bool chooser;
  std::string summary;
  // GoogleTest finds this through the argument's type and prints the case's name in a failure
  // instead of the raw bytes of the struct.
  friend void PrintTo(const RelationshipCase& c, std::ostream* out) { *out << c.name; }
};

class RelationshipVisibility : public ::testing::TestWithParam<RelationshipCase> {};

TEST_P(RelationshipVisibility, FollowsTheKindAndTheParent) {
  const auto& c = GetParam();
  test::SectionFixture fixture;
  // Id 2 is the account named Savings below. The accounts are added only after the section is
  // built, so the expected summaries also depend on the section updating when they arrive.
  auto controllers = Controllers::make(c.kind, c.withParent, uuidOf(2));
  RelationshipSection section(fixture.context(), fixture.container(), controllers.item());
  fixture.accounts.add({test::account(1, "Reading"), test::account(2, "Savings")});
  section.section()->setExpanded(true);
  EXPECT_EQ(section.chooser() != nullptr, c.chooser);
  EXPECT_EQ(section.section()->summary().toStdString(), c.summary);
  // isHidden() reads the widget's own state and does not depend on its parents being on the
  // screen.
  EXPECT_FALSE(section.section()->content()->isHidden());
}

// A parent takes the chooser away but not the account's name: the summary joins the two, as in
// "Savings" plus "has parent plan" giving "Savings, has parent plan".
INSTANTIATE_TEST_SUITE_P(
    Kinds, RelationshipVisibility,
    ::testing::Values(
        RelationshipCase{"PlanWithoutParent", model::DraftType::plan, false, true, "Savings"},
        RelationshipCase{"PlanWithParent", model::DraftType::plan, true, false,
                         "Savings, has parent plan"},
        RelationshipCase{"TaskWithoutParent", model::DraftType::task, false, true, "Savings"},
        RelationshipCase{"TaskWithParent", model::DraftType::task, true, false,
                         "Savings, has parent task"},
        // A potential task's links are its plan's: nothing to choose, no parent label.
        RelationshipCase{"PotentialTask", model::DraftType::ptask, false, false, ""},
        RelationshipCase{"PotentialSubTask", model::DraftType::ptask, true, false, ""}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(RelationshipSection, ChoosingAnAccountOrNoneChangesTheLinkThroughTheController) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::plan, false);
  int heard = 0;
  auto listening = controllers.plan->addListener([&] { ++heard; });
  RelationshipSection section(fixture.context(), fixture.container(), controllers.item());
  fixture.accounts.add({test::account(1, "Reading"), test::account(2, "Savings")});
  ChoiceField* chooser = section.chooser();
  // An ASSERT, because the pointer is used from here on and a null one would crash the whole test
  // program instead of failing this test.
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->subtitle(), QStringLiteral("None"));

  // Row 0 is the none row and the accounts follow in order, so row 2 is Savings, the account with
  // id 2.
  fixture.dialogs.queue(Scripted::pick(2));
  chooser->activate();
  fixture.run();
  EXPECT_EQ(fixture.dialogs.last().title, "Select Progress Account");
  EXPECT_EQ(controllers.plan->progressId(), uuidOf(2));
  EXPECT_EQ(controllers.plan->parentId(), std::nullopt);
  // One choice must cause one notification; a second would mean the draft was written twice for a
  // single pick.
  EXPECT_EQ(heard, 1);
  // The chooser is fetched again instead of using the pointer from above, so the check does not
  // rely on the old widget surviving the redraw.
  EXPECT_EQ(section.chooser()->subtitle(), QStringLiteral("Savings")) << "redrawn from the draft";
  EXPECT_EQ(section.section()->summary(), QStringLiteral("Savings"));

  // Picks the none row. The linked account is expected to be marked at row 2 because Reading and
  // Savings sit at rows 1 and 2, behind the none row.
  fixture.dialogs.queue(Scripted::pick(0));
  section.chooser()->activate();
  EXPECT_TRUE(fixture.dialogs.last().rows[2].selected) << "the dialog marks the linked account";
  fixture.run();
  EXPECT_EQ(controllers.plan->progressId(), std::nullopt);
  EXPECT_EQ(section.section()->summary(), QString());
}

// This task has no parent, so nothing is left in its link once the progress id goes, and the draft
// has to compare equal to LinkModel::empty(). The whole link is compared, not just the progress
// id.
TEST(RelationshipSection, ATasksNoneRemovesTheWholeLink) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::task, false, uuidOf(1));
  RelationshipSection section(fixture.context(), fixture.container(), controllers.item());
  fixture.accounts.add({test::account(1, "Reading")});
  fixture.dialogs.queue(Scripted::pick(0));
  section.chooser()->activate();
  fixture.run();
  EXPECT_EQ(controllers.task->value().link, model::LinkModel::empty());
}

TEST(RelationshipSection, WaitsForTheAccountsAndFollowsTheirChanges) {
  test::SectionFixture fixture;
  // Id 3 is missing from the first lists on purpose; it turns up only with the last one.
  auto controllers = Controllers::make(model::DraftType::task, false, uuidOf(3));
  RelationshipSection section(fixture.context(), fixture.container(), controllers.item());
  EXPECT_EQ(section.chooser(), nullptr) << "not loaded yet";
  // An empty list that has arrived gives the same result as no list yet: no chooser.
  fixture.accounts.add({});
  EXPECT_EQ(section.chooser(), nullptr) << "nothing to choose";
  // The linked account no longer exists: the chooser says None and the summary leaves it out.
  fixture.accounts.add({test::account(1, "Reading")});
  ASSERT_NE(section.chooser(), nullptr);
  EXPECT_EQ(section.chooser()->subtitle(), QStringLiteral("None"));
  EXPECT_EQ(section.section()->summary(), QString());
  // Running appears without anybody choosing it, which shows that the section kept the unknown id
  // 3 in the draft while it displayed None, rather than clearing the link.
  fixture.accounts.add({test::account(1, "Reading"), test::account(3, "Running")});
  EXPECT_EQ(section.chooser()->subtitle(), QStringLiteral("Running"));
  // A link set elsewhere reaches the section through the controller.
  controllers.task->setLink(model::LinkModel{.parentId = std::nullopt, .progressId = uuidOf(1)});
  EXPECT_EQ(section.chooser()->subtitle(), QStringLiteral("Reading"));
}

// The title and the parent note are translated, the account's name is shown as given, and the
// parts are still joined with a comma and a space.
TEST(RelationshipSection, SpeaksChinese) {
  test::SectionFixture fixture("zh");
  auto controllers = Controllers::make(model::DraftType::plan, true, uuidOf(1));
  RelationshipSection section(fixture.context(), fixture.container(), controllers.item());
  fixture.accounts.add({test::account(1, "阅读")});
  EXPECT_EQ(section.section()->header()->titleLabel()->text(), QStringLiteral("关联"));
  EXPECT_EQ(section.section()->summary(), QStringLiteral("阅读, 有父计划"));
}

// ---- Style ----------------------------------------------------------------------------------

struct StyleCase {
  std::string name;
  model::DraftType kind;
  bool withParent;
  // Expected visibility of the two switches in the expanded section; the colour row and the
  // separator field are expected for all the cases.
  bool reminder;
  bool banner;
  friend void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }
};

class StyleVisibility : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleVisibility, FollowsTheKindAndTheParent) {
  const auto& c = GetParam();
  test::SectionFixture fixture;
  auto controllers = Controllers::make(c.kind, c.withParent);
  StyleSection section(fixture.context(), controllers.item());
  EXPECT_FALSE(section.section()->isExpanded()) << "collapsed at first";
  // Expanding comes first because shown() also reports false for a widget whose ancestor inside
  // the section is hidden.
  section.section()->setExpanded(true);
  EXPECT_EQ(shown(child<QWidget>(&section, "reminderSwitch"), &section), c.reminder);
  EXPECT_EQ(shown(child<QWidget>(&section, "showInBannerSwitch"), &section), c.banner);
  EXPECT_TRUE(shown(child<QWidget>(&section, "styleColorRow"), &section));
  EXPECT_TRUE(shown(child<QWidget>(&section, "separatorField"), &section));
}

// The reminder switch belongs to a plan without a parent only, while the banner switch is there
// for a plan or a task as long as it has no parent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StyleVisibility,
    ::testing::Values(StyleCase{"PlanWithoutParent", model::DraftType::plan, false, true, true},
                      StyleCase{"PlanWithParent", model::DraftType::plan, true, false, false},
                      StyleCase{"TaskWithoutParent", model::DraftType::task, false, false, true},
                      StyleCase{"TaskWithParent", model::DraftType::task, true, false, false}),
    [](const auto& testCase) { return testCase.param.name; });

// The constructor refuses this kind with an exception, so a caller has to check the kind before it
// builds the section.
TEST(StyleSection, APotentialTaskHasNoStyleToShow) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::ptask, false);
  EXPECT_THROW(StyleSection(fixture.context(), controllers.item()), std::invalid_argument);
}

TEST(StyleSection, TheSwitchesSetTheirFieldOnTheDraftAndTheSummaryFollows) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::plan, false);
  StyleSection section(fixture.context(), controllers.item());
  section.section()->setExpanded(true);
  auto* reminder = child<ReminderSwitch>(&section, "reminderSwitch");
  EXPECT_EQ(reminder->iconLabel()->text(), iconGlyph(Icon::alarmOff));
  // The first switch is clicked on its toggle and the second is activated through its row, so both
  // ways of switching are covered.
  reminder->toggle()->click();
  // The fields not named in the initializer stay unset, so this equality also proves that the
  // click touched nothing but the reminder.
  EXPECT_EQ(controllers.style(), (StyleModel{.reminder = true}));
  EXPECT_EQ(reminder->iconLabel()->text(), iconGlyph(Icon::alarmOn));
  EXPECT_EQ(section.section()->summary(), QStringLiteral("Reminder"));
  child<SwitchRow>(&section, "showInBannerSwitch")->activate();
  EXPECT_EQ(controllers.style(), (StyleModel{.showInBanner = true, .reminder = true}));

  // A change from elsewhere reaches the switches.
  controllers.plan->setStyle(StyleModel{.separator = " | ", .color = Color{0xFFF44336U}});
  // The new style names neither switch, and an unset field has to show as off even though both
  // were on a moment ago.
  EXPECT_FALSE(reminder->isChecked());
  EXPECT_FALSE(child<SwitchRow>(&section, "showInBannerSwitch")->isChecked());
  // The separator appears in the summary exactly as it is, spaces included: " | " joined with
  // "Color" by a comma and a space gives " | , Color".
  EXPECT_EQ(section.section()->summary(), QStringLiteral(" | , Color"));
  EXPECT_EQ(section.shownColor(), Color{0xFFF44336U});
}

// The draft does have its reminder set, yet only the colour is summed up, in line with the switch
// that a task does not get.
TEST(StyleSection, ATasksSummaryLeavesTheReminderOut) {
  test::SectionFixture fixture("zh");
  auto controllers = Controllers::make(model::DraftType::task, false, std::nullopt,
                                       StyleModel{.color = Color{0xFF2196F3U}, .reminder = true});
  StyleSection section(fixture.context(), controllers.item());
  EXPECT_EQ(section.section()->summary(), QStringLiteral("颜色"));
}

TEST(StyleSection, TheColourPickerRingsTheCurrentColourAndItsChoiceReachesTheDraft) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::task, false, std::nullopt,
                                       StyleModel{.color = Color{0xFFE91E63U}});
  StyleSection section(fixture.context(), controllers.item());
  // Nothing is queued, so the picker stays open and the test can look at its content and click in
  // it.
  child<ListRow>(&section, "styleColorRow")->activate();
  // This reference is used only until the next picker opens; after that last() is asked again.
  const auto& picker = fixture.dialogs.last();
  EXPECT_EQ(picker.title, "Select color");
  ASSERT_NE(picker.content, nullptr);
  const auto circles = picker.content->findChildren<ColorCircle*>();
  // One circle for each palette colour and one more for no colour.
  ASSERT_EQ(circles.size(), paletteColors().size() + 1);
  EXPECT_EQ(circles.front()->color(), Color{0xFFF44336U}) << "red first";
  EXPECT_EQ(circles[1]->color(), Color{0xFFE91E63U}) << "then pink";
  EXPECT_FALSE(circles.front()->isCurrent());
  EXPECT_TRUE(circles[1]->isCurrent());
  EXPECT_EQ(circles.back()->color(), std::nullopt) << "the no-colour circle comes last";

  // Clicking a circle is the whole answer: no confirm step follows before the draft holds the new
  // colour.
  child<ColorCircle>(picker.content, "colorSwatch5")->click();
  EXPECT_EQ(controllers.style(), (StyleModel{.color = Color{0xFF2196F3U}}));
  EXPECT_EQ(section.shownColor(), Color{0xFF2196F3U});

  // Closed without a choice, nothing changes.
  section.pickColor();
  // Answers a dialog that is already open, in contrast to queue(), which sets the answer before
  // the dialog opens.
  fixture.dialogs.answerOpen(Scripted::dismiss());
  EXPECT_EQ(controllers.style(), (StyleModel{.color = Color{0xFF2196F3U}}));

  // No colour: a style that held only the colour keeps its place, with no field set.
  section.pickColor();
  child<ColorCircle>(fixture.dialogs.last().content, "colorSwatchNone")->click();
  // The optional is spelled out to compare with a style that is present but has no field set. That
  // is a different value from std::nullopt, which stands for no style at all.
  EXPECT_EQ(controllers.style(), std::optional<StyleModel>(StyleModel{}));
  EXPECT_EQ(section.shownColor(), std::nullopt);
}

// The counterpart of the case above: where there was no style, choosing no colour must not create
// an empty one.
TEST(StyleSection, NoColourOnAnItemWithoutStyleLeavesItWithout) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::plan, false);
  StyleSection section(fixture.context(), controllers.item());
  int heard = 0;
  auto listening = controllers.plan->addListener([&] { ++heard; });
  // The no-colour choice travels as a button whose id is the marker's argb in decimal text. It has
  // to reach the draft as an absent colour, not as a colour with that value.
  fixture.dialogs.queue(Scripted::button(std::to_string(kNoColorMarker.argb)));
  section.pickColor();
  fixture.run();
  EXPECT_EQ(controllers.style(), std::nullopt);
  EXPECT_EQ(heard, 0) << "an equal draft tells nobody";
}

TEST(StyleSection, TheSeparatorRoundTripsAndEmptyingItClearsIt) {
  test::SectionFixture fixture;
  auto controllers = Controllers::make(model::DraftType::task, false, std::nullopt,
                                       StyleModel{.separator = "/", .showInBanner = true});
  StyleSection section(fixture.context(), controllers.item());
  auto* field = child<QLineEdit>(&section, "separatorText");
  EXPECT_EQ(field->text(), QStringLiteral("/"));
  // Typed key by key, so the draft changes and the section redraws in between. The spaces must
  // survive: "/" followed by " · " becomes "/ · ", untrimmed.
  QTest::keyClicks(field, QStringLiteral(" · "));
  EXPECT_EQ(controllers.style(), (StyleModel{.separator = "/ · ", .showInBanner = true}));
  EXPECT_EQ(field->text(), QStringLiteral("/ · ")) << "the redraw leaves the typed text alone";
  // Emptying the field has to unset the separator rather than store an empty string, and the
  // banner setting beside it must remain.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(controllers.style(), (StyleModel{.showInBanner = true}));
  // A separator set elsewhere does not replace what the field holds.
  controllers.task->setStyle(StyleModel{.separator = "-"});
  EXPECT_EQ(field->text(), QString());
}

struct StyleFieldCase {
  std::string name;
  std::optional<StyleModel> before;
  // Wraps one of the styleWith functions, which take the old style by const reference and return
  // the new one, so the case's own before value is not changed.
  std::function<std::optional<StyleModel>(const std::optional<StyleModel>&)> set;
  std::optional<StyleModel> after;
  friend void PrintTo(const StyleFieldCase& c, std::ostream* out) { *out << c.name; }
};

class StyleFieldSetters : public ::testing::TestWithParam<StyleFieldCase> {};

TEST_P(StyleFieldSetters, MakeChangeOrKeepTheStyle) {
  EXPECT_EQ(GetParam().set(GetParam().before), GetParam().after);
}

// Setting a field creates a style where there was none, and false counts as a value: no style with
// the reminder set to false becomes a style holding false. Clearing a field never creates a style,
// and clearing the last field leaves an empty style rather than none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleFieldSetters,
    ::testing::Values(
        StyleFieldCase{"ReminderOnNoStyle", std::nullopt,
                       [](const auto& s) { return styleWithReminder(s, false); },
                       StyleModel{.reminder = false}},
        StyleFieldCase{"BannerKeepsTheRest", StyleModel{.separator = "|"},
                       [](const auto& s) { return styleWithShowInBanner(s, true); },
                       StyleModel{.separator = "|", .showInBanner = true}},
        StyleFieldCase{"NoColourOnNoStyle", std::nullopt,
                       [](const auto& s) { return styleWithColor(s, std::nullopt); }, std::nullopt},
        StyleFieldCase{"NoSeparatorOnNoStyle", std::nullopt,
                       [](const auto& s) { return styleWithSeparator(s, std::nullopt); },
                       std::nullopt},
        StyleFieldCase{"ClearingTheOnlyField", StyleModel{.separator = "|"},
                       [](const auto& s) { return styleWithSeparator(s, std::nullopt); },
                       StyleModel{}}),
    [](const auto& testCase) { return testCase.param.name; });

// ---- Rows -----------------------------------------------------------------------------------

TEST(ChoiceField, ShowsTheNoneLabelOrTheChosenNameOverTwoLinesAtMost) {
  test::SectionFixture fixture;
  ChoiceField field(fixture.context(), "Category", "None", Icon::category, "categoryChoice");
  std::vector<model::ProgressDebtModel> items{test::account(1, "Work"), test::account(2, "Home")};
  std::vector<std::optional<model::ProgressDebtModel>> picked;
  // Without a current item the none label is shown. The item type is given explicitly because the
  // callback is a generic lambda.
  field.setItems<model::ProgressDebtModel>(items, std::nullopt,
                                           [&](auto item) { picked.push_back(item); });
  EXPECT_EQ(field.subtitle(), QStringLiteral("None"));
  // The second call must replace the first callback as well as the items: both lambdas write to
  // the same vector, so if both were still connected the single pick below would leave two
  // entries.
  field.setItems<model::ProgressDebtModel>(items, items[1],
                                           [&](auto item) { picked.push_back(item); });
  EXPECT_EQ(field.subtitle(), QStringLiteral("Home"));
  // Row 1 is the first item, Work, since the none row comes before the items.
  fixture.dialogs.queue(Scripted::pick(1));
  QTest::keyClick(&field, Qt::Key_Return);
  fixture.run();
  ASSERT_EQ(picked.size(), 1U);
  EXPECT_EQ(picked.front()->name, "Work");
  EXPECT_EQ(fixture.dialogs.last().rows.size(), 3U) << "the none row and the two items";
}

TEST(ReminderSwitch, ReportsTheUsersChangeOnlyAndShowsTheValuesIcon) {
  test::PageFixture fixture;
  std::vector<bool> changes;
  ReminderSwitch row(fixture.texts, true, [&](bool on) { changes.push_back(on); });
  EXPECT_EQ(row.titleLabel()->text(), QStringLiteral("Reminder"));
  EXPECT_EQ(row.iconLabel()->text(), iconGlyph(Icon::alarmOn));
  // Setting the value from code must update the icon without calling back; otherwise a redraw from
  // the draft would be reported as the user's change.
  row.setValue(false);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(row.iconLabel()->text(), iconGlyph(Icon::alarmOff));
  // Space turns the switch from false to true and activating the row turns it back, which gives
  // the two reported values in that order.
  QTest::keyClick(row.toggle(), Qt::Key_Space);
  row.activate();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ContentField, HandsOnEveryEditGrowsWithItsLinesAndTakesNewTextQuietly) {
  test::PageFixture fixture;
  std::vector<std::string> edits;
  ContentField field(fixture.texts, "Content", "Buy milk",
                     [&](const std::string& text) { edits.push_back(text); });
  // A fixed width and a shown widget give the editor a real layout, so the two heights compared
  // below differ only through the added line.
  field.resize(400, field.sizeHint().height());
  field.show();
  const int oneLine = field.editor()->height();
  // The mark is expected right after "milk", so the test relies on the field starting with its
  // cursor at the end of the text.
  QTest::keyClicks(field.editor(), QStringLiteral("!"));
  QTest::keyClick(field.editor(), Qt::Key_Return);
  QTest::keyClicks(field.editor(), QStringLiteral("and bread"));
  // Each report carries the whole text, not the inserted part, so the last one alone is the
  // current content.
  EXPECT_EQ(edits.back(), "Buy milk!\nand bread");
  EXPECT_GT(field.editor()->height(), oneLine) << "no line limit, no inner scrolling";
  // The count is taken just before setText(): a text set from code must not come back as an edit.
  const std::size_t count = edits.size();
  field.setText("Call the plumber");
  EXPECT_EQ(edits.size(), count);
  EXPECT_EQ(field.text(), "Call the plumber");
}

TEST(ContentField, RefusesAnInputThatWouldPassTheBoundAndSaysSo) {
  // A text of megabytes pasted into a field froze the window, and every list showing it after.
  test::PageFixture fixture;
  std::vector<std::string> edits;
  ContentField field(fixture.texts, "Content", "Buy milk",
                     [&](const std::string& text) { edits.push_back(text); });
  field.show();
  // Pastes at the end of the text through the real clipboard and then empties it, so that the
  // large text does not leak into later steps. Moving the cursor drops any selection, which is why
  // the replacing paste further down is written out instead of using this helper.
  const auto paste = [&](const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field.editor()->moveCursor(QTextCursor::End);
    field.editor()->paste();
    QGuiApplication::clipboard()->clear();
  };
  paste(QString(100'000, QLatin1Char('x')));
  // The input is refused as a whole, not cut to what would fit, so the old text stays exactly as
  // it was.
  EXPECT_EQ(field.text(), "Buy milk") << "8 + 100,000 characters is past the bound";
  EXPECT_TRUE(edits.empty());
  EXPECT_TRUE(field.overlongNotice()->isVisibleTo(&field));
  EXPECT_EQ(field.overlongNotice()->text(),
            QStringLiteral("A text can hold at most 100,000 characters; this input was not "
                           "inserted"));

  // Replacing the selection counts what is left: the whole text selected makes room.
  field.editor()->selectAll();
  // With all 8 characters selected nothing is left over, and 0 + 100,000 is exactly the bound,
  // which is still accepted.
  QGuiApplication::clipboard()->setText(QString(100'000, QLatin1Char('x')));
  field.editor()->paste();
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(field.text(), std::string(100'000, 'x'));
  EXPECT_FALSE(field.overlongNotice()->isVisibleTo(&field)) << "a change hides the notice";

  // At the bound, a key that writes is refused too; one that deletes is not.
  const std::size_t count = edits.size();
  // One more character would make 100,001, so the key is refused and nobody is told of an edit.
  // Backspace then takes the text to 99,999.
  QTest::keyClicks(field.editor(), QStringLiteral("y"));
  EXPECT_EQ(edits.size(), count);
  EXPECT_TRUE(field.overlongNotice()->isVisibleTo(&field));
  QTest::keyClick(field.editor(), Qt::Key_Backspace);
  EXPECT_EQ(field.text(), std::string(99'999, 'x'));

  // The notice's text can be read before anything was refused. The callback may be empty here, as
  // nothing is typed into this field.
  test::PageFixture chinese("zh");
  ContentField zh(chinese.texts, "内容", "", {});
  EXPECT_EQ(zh.overlongNotice()->text(),
            QStringLiteral("一段文本最多 100,000 个字符，本次输入未插入"));
}

// The editors put the cursor at the end of a text before the page is shown; the field still
// opens on the text's first line, with the cursor where it was put: the content that grows with
// its lines, and a description field held to a few lines that scrolls inside.
struct MultiLineField {
  const char* name;
  // Builds the field inside the window's layout and returns the editor that holds the text. The
  // window is the parent and so the owner; the test must not delete what it gets.
  std::function<QPlainTextEdit*(QWidget& window, const test::PageFixture& fixture,
                                const std::string& text)>
      make;
};

void PrintTo(const MultiLineField& field, std::ostream* out) {
  *out << field.name;
}

class MultiLineFields : public ::testing::TestWithParam<MultiLineField> {};

TEST_P(MultiLineFields, OpenOnTheFirstLineOfTheirText) {
  test::PageFixture fixture;
  // Six lines, twice what the three-line description field can show, so there the cursor at the
  // end would pull the first line out of view.
  const std::string text =
      "Plan the trip 计划旅行\nBook the train 订火车票\nPack 收拾行李\nWater the plants 浇花\n"
      "Lock the door 锁门\nLeave the key 留钥匙";
  QWidget window;
  // The window owns this layout; the makers reach it through window.layout(), so it has to exist
  // before they are called.
  new QVBoxLayout(&window);
  QPlainTextEdit* editor = GetParam().make(window, fixture, text);
  editor->moveCursor(QTextCursor::End);
  const int end = editor->textCursor().position();
  window.resize(400, 600);
  window.show();
  // The scroll position means something only once the window is exposed and laid out; the pending
  // events are then handled before anything is read.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  // Asks which line lies at the top left pixel of the editor; block 0 is the first line of the
  // text.
  EXPECT_EQ(editor->cursorForPosition(QPoint(1, 1)).blockNumber(), 0) << "the first line is hidden";
  EXPECT_EQ(editor->verticalScrollBar()->value(), editor->verticalScrollBar()->minimum());
  EXPECT_EQ(editor->textCursor().position(), end) << "typing goes on where the text ends";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MultiLineFields,
    ::testing::Values(MultiLineField{"GrowingContent",
                                     [](QWidget& window, const test::PageFixture& fixture,
                                        const std::string& text) -> QPlainTextEdit* {
                                       auto* field = new ContentField(fixture.texts, "Content",
                                                                      text, {}, &window);
                                       window.layout()->addWidget(field);
                                       return field->editor();
                                     }},
                      MultiLineField{"DescriptionOfThreeLines",
                                     [](QWidget& window, const test::PageFixture&,
                                        const std::string& text) -> QPlainTextEdit* {
                                       auto* field = new BoundedTextEdit(&window);
                                       field->setPlainText(QString::fromStdString(text));
                                       // Three lines of text plus the frame at the top and the
                                       // bottom: a line spacing of 20 and a frame of 1 would give
                                       // 62 pixels.
                                       field->setFixedHeight(field->fontMetrics().lineSpacing() *
                                                                 3 +
                                                             2 * field->frameWidth());
                                       window.layout()->addWidget(field);
                                       return field;
                                     }}),
    [](const ::testing::TestParamInfo<MultiLineField>& field) { return field.param.name; });

}  // namespace
}  // namespace qm::pages
