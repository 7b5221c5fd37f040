/*
 * Tests the filter form in its two places, on a page over searchProvider and in a sheet over
 * filterProvider, and the banner that shows the active filter. Edits stay in the form's draft
 * until Confirm, which hands the whole query to the page's callback or, in the sheet, stores it
 * and closes. Clear resets the source at once. The plan tags come from a promise that tagsArrive()
 * completes, so a test can look at the form before and after they load. The keyboard tests need an
 * active window and send keys to whatever has the focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/planproviders.h"
#include "engine/providers.h"
#include "model/future.h"
#include "model/searchmodel.h"
#include "pages/common/expandablesection.h"
#include "pages/common/filterbanner.h"
#include "pages/common/filterbar.h"
#include "pages/common/filtersheet.h"
#include "pages/common/listrow.h"
#include "pages/common/typography.h"
#include "tests/pages/common/overimage.h"
#include "tests/pages/common/sectionfixture.h"

namespace qm::pages {
namespace {

using model::SearchModel;
using test::child;
using test::uuidOf;

// Gives the chips not hidden, with a "*" after those that are checked, so one comparison covers
// both what is offered and what is chosen: "work*" is a chosen tag.
std::vector<std::string> chipTexts(const MoreSection& more) {
  std::vector<std::string> texts;
  for (auto* chip : more.findChildren<QPushButton*>(QStringLiteral("moreTagChip"))) {
    if (!chip->isHidden()) {
      texts.push_back(chip->text().toStdString() + (chip->isChecked() ? "*" : ""));
    }
  }
  return texts;
}

// Gives null when no such chip is shown. Callers press the result without a check, so the tags
// must have arrived first.
QPushButton* chipOf(const MoreSection& more, const char* tag) {
  for (auto* chip : more.findChildren<QPushButton*>(QStringLiteral("moreTagChip"))) {
    if (!chip->isHidden() && chip->text() == QString::fromUtf8(tag)) {
      return chip;
    }
  }
  return nullptr;
}

class FilterTest : public ::testing::Test {
 protected:
  // The plan tags arrive when the test completes the promise.
  state::ProviderContainer& container() {
    // Overriding the provider keeps the tags under the test's control. Tests set state through one
    // call of container() and read it through another, so they rely on getting the same container
    // back.
    return fixture.container({engine::planTagsProvider.overrideWith(
        [this](state::Ref&) { return tagsPromise.future(); })});
  }
  TagsLoader planTags() { return tagsOf(container(), engine::planTagsProvider); }
  // The run after completing the promise is what carries the tags to the form; before it the
  // chooser is still empty.
  void tagsArrive(std::vector<std::string> tags) {
    tagsPromise.setValue(std::move(tags));
    fixture.run();
  }
  FilterBar* searchBar() {
    // Builds the form as a page uses it. The callback only logs the query, so a test can tell a
    // query handed on from a change of the provider itself.
    bar = std::make_unique<FilterBar>(
        fixture.context(), container(), engine::searchProvider, planTags(),
        [this](const SearchModel& query) { confirmed.push_back(query); });
    return bar.get();
  }
  SearchModel searchQuery() { return container().read(engine::searchProvider); }

  test::SectionFixture fixture;
  model::Promise<std::vector<std::string>> tagsPromise{fixture.scheduler};
  std::vector<SearchModel> confirmed;
  // Declared after the fixture and the promise, so the form is destroyed while the container it
  // reads from still exists.
  std::unique_ptr<FilterBar> bar;
  // A query with all its fields set. The plan and account ids are never edited through the form in
  // these tests, which makes them the check that Confirm keeps what it does not show.
  const SearchModel started{.keyword = "milk",
                            .tags = std::vector<std::string>{"home"},
                            .planPk = uuidOf(9),
                            .includeDeleted = false,
                            .pgrId = uuidOf(4),
                            .includeChildren = true};
};

TEST_F(FilterTest, TheBarStartsFromItsSourceAndConfirmHandsOnTheEditedQueryOnly) {
  container().notifier(engine::searchProvider).set(started);
  FilterBar* filter = searchBar();
  EXPECT_EQ(filter->keywordField()->text(), QStringLiteral("milk"));
  EXPECT_EQ(filter->keywordField()->placeholderText(), QStringLiteral("Filter..."));
  EXPECT_EQ(child<ListRow>(filter, "filterShowChildren")->iconLabel()->text(),
            iconGlyph(Icon::checkBox));
  EXPECT_EQ(child<ListRow>(filter, "filterShowDeleted")->iconLabel()->text(),
            iconGlyph(Icon::checkBoxBlank));
  // A change of the source made elsewhere does not reach the draft.
  container().notifier(engine::searchProvider).set(SearchModel{.keyword = "bread"});

  // Selecting first makes the typed text replace "milk" instead of being added to it. The double
  // space and the one at the end would reveal trimming or collapsing.
  filter->keywordField()->selectAll();
  QTest::keyClicks(filter->keywordField(), QStringLiteral("buy  milk "));
  // The rows start at opposite states, so one activation each turns deleted from false to true and
  // children from true to false.
  child<ListRow>(filter, "filterShowDeleted")->activate();
  child<ListRow>(filter, "filterShowChildren")->activate();
  EXPECT_TRUE(confirmed.empty()) << "nothing is applied before Confirm";
  child<QPushButton>(filter, "filterConfirm")->click();
  ASSERT_EQ(confirmed.size(), 1U);
  EXPECT_EQ(confirmed.back(), (SearchModel{.keyword = "buy  milk ",
                                           .tags = std::vector<std::string>{"home"},
                                           .planPk = uuidOf(9),
                                           .includeDeleted = true,
                                           .pgrId = uuidOf(4),
                                           .includeChildren = false}))
      << "the keyword as typed, the tags it started with";
  EXPECT_EQ(searchQuery(), SearchModel{.keyword = "bread"}) << "the bar itself sets nothing";
}

TEST_F(FilterTest, TheKeywordsClearButtonEmptiesTheFieldAndAppliesNothing) {
  container().notifier(engine::searchProvider).set(started);
  FilterBar* filter = searchBar();
  auto* clear = child<QToolButton>(filter->keywordField(), "filterKeywordClear");
  ASSERT_NE(clear, nullptr);
  // Visibility is asked relative to the form, as the form itself is not shown. The button comes
  // and goes with the text in the field.
  EXPECT_TRUE(clear->isVisibleTo(filter));
  clear->click();
  EXPECT_EQ(filter->keywordField()->text(), QString());
  EXPECT_FALSE(clear->isVisibleTo(filter));
  EXPECT_TRUE(confirmed.empty());
  EXPECT_EQ(searchQuery(), started);
  QTest::keyClicks(filter->keywordField(), QStringLiteral("x"));
  EXPECT_TRUE(clear->isVisibleTo(filter));
}

TEST_F(FilterTest, ConfirmWithNothingTypedOrChosenKeepsThePlanAndAccount) {
  container().notifier(engine::searchProvider).set(started);
  FilterBar* filter = searchBar();
  tagsArrive({"home", "work"});
  filter->keywordField()->clear();
  // "home" was chosen in the starting query, so this click takes it away and leaves no tag chosen.
  chipOf(*filter->moreSection(), "home")->click();
  QTest::keyClick(filter->keywordField(), Qt::Key_Return);
  ASSERT_EQ(confirmed.size(), 1U);
  EXPECT_EQ(confirmed.back(), (SearchModel{.keyword = std::nullopt,
                                           .tags = std::nullopt,
                                           .planPk = uuidOf(9),
                                           .includeDeleted = false,
                                           .pgrId = uuidOf(4),
                                           .includeChildren = true}));
}

TEST_F(FilterTest, ClearOnAPageResetsItsSourceAndShowsTheEmptyForm) {
  container().notifier(engine::searchProvider).set(started);
  FilterBar* filter = searchBar();
  tagsArrive({"home", "work"});
  // Clear drops the plan and account ids too, which Confirm would keep. It writes to the provider
  // itself, so the callback has no part in it.
  child<QPushButton>(filter, "filterClear")->click();
  EXPECT_EQ(searchQuery(), SearchModel{});
  EXPECT_EQ(container().read(engine::filterProvider), SearchModel{}) << "the other one untouched";
  EXPECT_EQ(filter->keywordField()->text(), QString());
  EXPECT_EQ(filter->draft(), SearchModel{});
  EXPECT_EQ(chipTexts(*filter->moreSection()), (std::vector<std::string>{"home", "work"}));
  EXPECT_EQ(child<ListRow>(filter, "filterShowChildren")->iconLabel()->text(),
            iconGlyph(Icon::checkBoxBlank));
  EXPECT_TRUE(confirmed.empty()) << "Clear hands nothing on";
}

TEST_F(FilterTest, TheTagChooserShowsTheProvidersTagsOnceTheyArriveAndOnlyThen) {
  container()
      .notifier(engine::searchProvider)
      .set(SearchModel{.tags = std::vector<std::string>{"work"}});
  FilterBar* filter = searchBar();
  MoreSection& more = *filter->moreSection();
  EXPECT_FALSE(more.isVisibleTo(filter)) << "nothing while the tags load";
  tagsArrive({"errand", "home", "work"});
  EXPECT_TRUE(more.isVisibleTo(filter));
  EXPECT_EQ(more.section()->header()->titleLabel()->text(), QStringLiteral("More"));
  EXPECT_FALSE(more.section()->isExpanded()) << "collapsed at first";
  EXPECT_EQ(chipTexts(more), (std::vector<std::string>{"errand", "home", "work*"}));
  // The draft goes from work to work, errand, then to errand, then to errand, home. A tag is added
  // at the end when chosen, whatever the place of its chip.
  chipOf(more, "errand")->click();
  chipOf(more, "work")->click();
  chipOf(more, "home")->click();
  EXPECT_EQ(chipTexts(more), (std::vector<std::string>{"errand*", "home*", "work"}));
  filter->confirm();
  EXPECT_EQ(confirmed.back().tags, (std::vector<std::string>{"errand", "home"}))
      << "in the order chosen";
  // The tags serve for the bar's lifetime: a new list of the provider does not reach it.
  container().invalidate(engine::planTagsProvider);
  fixture.run();
  EXPECT_EQ(more.offered(), (std::vector<std::string>{"errand", "home", "work"}));
}

TEST_F(FilterTest, WithNoTagsStoredTheChooserShowsNothingAtAll) {
  FilterBar* filter = searchBar();
  tagsArrive({});
  EXPECT_FALSE(filter->moreSection()->isVisibleTo(filter));
  // The area around the chooser is hidden as well, so an empty tag list leaves no gap in the form.
  EXPECT_FALSE(child<QWidget>(filter, "filterTagArea")->isVisibleTo(filter));
}

TEST(MoreSection, OffersTheTagsOfTheDayItIsMadeFor) {
  test::SectionFixture fixture;
  std::vector<std::string> asked;
  auto& container = fixture.container(
      {engine::taskTagsProvider.overrideWith([&](state::Ref& ref, const engine::DayArgument& day) {
        asked.push_back(day.toString());
        return model::Future<std::vector<std::string>>::ready(
            ref.scheduler(), {"day " + std::to_string(asked.size()), "home"});
      })});
  const engine::DayArgument day{model::DateTime::local(2024, 6, 3)};
  MoreSection more(fixture.texts, tagsOf(container, engine::taskTagsProvider(day)), std::nullopt);
  fixture.run();
  EXPECT_EQ(more.offered(), (std::vector<std::string>{"day 1", "home"}));
  EXPECT_EQ(asked, (std::vector<std::string>{day.toString()}));
  // No starting tags were given, which has to come out as an empty selection.
  EXPECT_TRUE(more.selection().empty());
}

class FilterSheetTest : public FilterTest {
 protected:
  // The window is shown before the button is made, and owns it as its parent. Being a member of
  // the derived class, the window goes before the container in the base class, and takes button
  // and sheet with it.
  void SetUp() override {
    window.resize(900, 700);
    window.show();
    button = new FilterButton(fixture.context(), container(), planTags(), &window);
    button->move(10, 10);
    button->show();
  }
  // A click opens the sheet; sheet() gives null again once a closed sheet has been deleted, so the
  // pointer must not be kept beyond that.
  FilterSheet* open() {
    button->click();
    return button->sheet();
  }
  SearchModel filter() { return container().read(engine::filterProvider); }

  QWidget window;
  FilterButton* button = nullptr;
};

TEST_F(FilterSheetTest, ConfirmSetsTheFilterAndClosesTheSheet) {
  FilterSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->parentWidget(), &window) << "a layer over the whole window";
  // Covering the whole window is what lets the sheet receive a click beside the panel and close on
  // it.
  EXPECT_EQ(sheet->geometry(), window.rect());
  EXPECT_EQ(sheet->panel()->width(), 280);
  EXPECT_EQ(sheet->panel()->geometry().center().x(), window.rect().center().x());
  EXPECT_TRUE(sheet->bar()->inSheet());
  EXPECT_EQ(window.focusWidget(), sheet->bar()->keywordField()) << "ready to type";
  tagsArrive({"home"});
  QTest::keyClicks(sheet->bar()->keywordField(), QStringLiteral("milk"));
  chipOf(*sheet->bar()->moreSection(), "home")->click();
  child<QPushButton>(sheet, "filterConfirm")->click();
  EXPECT_EQ(filter(), (SearchModel{.keyword = "milk", .tags = std::vector<std::string>{"home"}}));
  EXPECT_FALSE(sheet->isOpen());
  // Closing merely schedules the deletion, which is why isOpen() could still be asked above.
  // Delivering the deferred deletes here makes the button forget the sheet within the test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(button->sheet(), nullptr) << "gone once closed";
}

TEST_F(FilterSheetTest, ThePanelGrowsWithTheBarSoNothingOfItScrollsInAHighWindow) {
  FilterSheet* sheet = open();
  QApplication::processEvents();
  const int before = sheet->panel()->height();
  // Expanded before the tags arrive, so the chips are added to a panel that is already laid out
  // and has to grow.
  sheet->bar()->moreSection()->section()->setExpanded(true);
  tagsArrive({"errand", "home", "reading", "家务", "健身", "weekly-review"});
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(sheet->panel()->height(), before);
  auto* area = child<QScrollArea>(sheet, "filterSheetArea");
  ASSERT_NE(area, nullptr);
  // Content no higher than the viewport means there is nothing to scroll; the message prints both
  // heights in case it fails.
  EXPECT_LE(area->widget()->height(), area->viewport()->height())
      << "panel " << sheet->panel()->height() << ", content " << area->widget()->height();
  // The panel is centred again after growing and does not just stretch downwards.
  EXPECT_EQ(sheet->panel()->geometry().center().y(), window.rect().center().y());
}

TEST_F(FilterSheetTest, ClearResetsTheFilterAndClosesTheSheet) {
  container().notifier(engine::filterProvider).set(SearchModel{.includeDeleted = true});
  FilterSheet* sheet = open();
  EXPECT_EQ(child<ListRow>(sheet, "filterShowDeleted")->iconLabel()->text(),
            iconGlyph(Icon::checkBox));
  // Confirm is not pressed, so both the reset and the closing come from this one press.
  child<QPushButton>(sheet, "filterClear")->click();
  EXPECT_EQ(filter(), SearchModel{});
  EXPECT_FALSE(sheet->isOpen());
}

TEST_F(FilterSheetTest, EscapeOrAClickBesideThePanelClosesWithNothingChanged) {
  container().notifier(engine::filterProvider).set(SearchModel{.keyword = "milk"});
  FilterSheet* sheet = open();
  QTest::keyClicks(sheet->bar()->keywordField(), QStringLiteral(" and bread"));
  QTest::keyClick(sheet->bar()->keywordField(), Qt::Key_Escape);
  EXPECT_FALSE(sheet->isOpen());
  // Lets the events of the closing run before the button opens a sheet again.
  QApplication::processEvents();
  sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->bar()->keywordField()->text(), QStringLiteral("milk")) << "a fresh draft";
  // The panel is 280 wide in a window of 900, so it starts at x = 310, and (5, 5) lies well beside
  // it. The click goes to the sheet, which fills the window.
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(sheet->isOpen());
  EXPECT_EQ(filter(), SearchModel{.keyword = "milk"});
}

// The sheet worked by the keyboard alone, with two tags to offer.
class FilterSheetKeys : public FilterSheetTest {
 protected:
  // The base sets up window and button first. QApplication::focusWidget() gives a widget only in
  // an active window, so the tests cannot start before this one is.
  void SetUp() override {
    FilterSheetTest::SetUp();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The chips share one object name, so the accessible name is added to tell them apart, as in
  // "chip:home".
  static std::string focusName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
      return "<none>";
    }
    const std::string name = focus->objectName().toStdString();
    return name == "moreTagChip" ? "chip:" + focus->accessibleName().toStdString() : name;
  }
  // The target is looked up anew for each key, so a key that moves the focus affects where the
  // next one goes, as on a real keyboard. The assertion ends this function and not the test that
  // called it.
  static void press(Qt::Key key) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
  }
  // Opens the sheet with the keyboard and shows the tags.
  FilterSheet* openWithTags() {
    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    tagsArrive({"home", "work"});
    button->sheet()->bar()->moreSection()->section()->setExpanded(true);
    return button->sheet();
  }
};

TEST_F(FilterSheetKeys, TheKeywordFieldHasTheFocusHoweverTheSheetWasOpened) {
  const std::vector<std::pair<std::string, std::function<void()>>> openers{
      {"mouse", [this] { QTest::mouseClick(button, Qt::LeftButton); }},
      {"space",
       [this] {
         button->setFocus(Qt::TabFocusReason);
         press(Qt::Key_Space);
       }},
      {"click()", [this] { button->click(); }}};
  // Each round ends by closing the sheet and delivering its deferred delete, so the next opener
  // starts with no sheet and cannot be given the old one.
  for (const auto& [how, opener] : openers) {
    opener();
    ASSERT_NE(button->sheet(), nullptr) << how;
    QApplication::processEvents();
    EXPECT_EQ(focusName(), "filterKeyword") << how;
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(FilterSheetKeys, TabFollowsTheFormFromTopToBottomAndAToggledChipKeepsTheFocus) {
  openWithTags();
  ASSERT_EQ(focusName(), "filterKeyword");
  // Eight presses make one full round that ends on the keyword field where it began, so the lap
  // can be repeated later and compared with the same list.
  const auto lap = [] {
    std::vector<std::string> stops;
    for (int i = 0; i < 8; ++i) {
      press(Qt::Key_Tab);
      stops.push_back(focusName());
    }
    return stops;
  };
  const std::vector<std::string> order{"moreSectionHeader", "chip:home",          "chip:work",
                                       "filterShowDeleted", "filterShowChildren", "filterClear",
                                       "filterConfirm",     "filterKeyword"};
  EXPECT_EQ(lap(), order);
  // Two stops from the keyword field: the section header, then the first chip.
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  ASSERT_EQ(focusName(), "chip:home");
  press(Qt::Key_Space);
  EXPECT_EQ(focusName(), "chip:home") << "toggling keeps the focus on the chip";
  EXPECT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget())->isChecked());
  press(Qt::Key_Tab);
  EXPECT_EQ(focusName(), "chip:work");
  // Three steps back from "work": "home", the section header and the keyword field, which puts the
  // focus where lap() has to start.
  press(Qt::Key_Backtab);
  press(Qt::Key_Backtab);
  press(Qt::Key_Backtab);
  EXPECT_EQ(focusName(), "filterKeyword");
  EXPECT_EQ(lap(), order) << "the same order after a toggle";
}

// Text to type, the stop to go to and the keys to press there; stored is the filter expected once
// the sheet has closed.
struct SheetKeysCase {
  std::string name;
  std::string typed;
  // Tab until the focus is on this stop, then the keys.
  std::string stop;
  std::vector<Qt::Key> keys;
  SearchModel stored;
  friend void PrintTo(const SheetKeysCase& c, std::ostream* out) { *out << c.name; }
};

class FilterSheetKeySequences : public FilterSheetKeys,
                                public ::testing::WithParamInterface<SheetKeysCase> {};

TEST_P(FilterSheetKeySequences, EnterConfirmsWhatTheKeysSet) {
  FilterSheet* sheet = openWithTags();
  QTest::keyClicks(sheet->bar()->keywordField(), QString::fromStdString(GetParam().typed));
  // Ten presses are more than the eight stops of a round, so a stop that cannot be reached ends in
  // the failed assertion below and not in an endless loop. For the keyword field no Tab is
  // pressed.
  for (int i = 0; i < 10 && focusName() != GetParam().stop; ++i) {
    press(Qt::Key_Tab);
  }
  ASSERT_EQ(focusName(), GetParam().stop);
  for (const Qt::Key key : GetParam().keys) {
    press(key);
  }
  EXPECT_FALSE(sheet->isOpen());
  EXPECT_EQ(filter(), GetParam().stored);
}

// Space toggles and Enter confirms, even on a check row: after Enter on Show Deleted the filter
// holds "milk" and no deleted flag. Clear is the exception, where Enter presses the button and the
// typed "milk" is dropped. Both Return and the keypad's Enter are used.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterSheetKeySequences,
    ::testing::Values(
        SheetKeysCase{"EnterInTheField",
                      "milk",
                      "filterKeyword",
                      {Qt::Key_Return},
                      SearchModel{.keyword = "milk"}},
        SheetKeysCase{"EnterOnAnUntouchedCheckRow",
                      "milk",
                      "filterShowDeleted",
                      {Qt::Key_Return},
                      SearchModel{.keyword = "milk"}},
        SheetKeysCase{"SpaceTogglesACheckRowAndEnterConfirms",
                      "",
                      "filterShowChildren",
                      {Qt::Key_Space, Qt::Key_Enter},
                      SearchModel{.includeChildren = true}},
        SheetKeysCase{"SpaceTogglesAChipAndEnterConfirms",
                      "",
                      "chip:work",
                      {Qt::Key_Space, Qt::Key_Return},
                      SearchModel{.tags = std::vector<std::string>{"work"}}},
        SheetKeysCase{
            "EnterOnClearClears", "milk", "filterClear", {Qt::Key_Return}, SearchModel{}}),
    [](const auto& testCase) { return testCase.param.name; });

// ---- Banner ---------------------------------------------------------------------------------

struct BannerCase {
  std::string name;
  SearchModel query;
  // Expected chips in order, where a "!" at the end marks one of the warning kind.
  std::vector<std::string> english;
  std::vector<std::string> chinese;
  friend void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.name; }
};

class BannerChips : public ::testing::TestWithParam<BannerCase> {};

// Puts text and kind into one string, so "Show Deleted!" checks both at once.
std::vector<std::string> textsOf(const std::vector<BannerChip>& chips) {
  std::vector<std::string> texts;
  for (const auto& chip : chips) {
    texts.push_back(chip.text.toStdString() + (chip.kind == BannerChip::Kind::warning ? "!" : ""));
  }
  return texts;
}

TEST_P(BannerChips, OnePerActiveFieldInBannerOrder) {
  const auto& c = GetParam();
  // The chips follow from texts and query alone, so no container or widget is needed, and each
  // query is checked in both languages.
  EXPECT_EQ(textsOf(bannerChips(services::lookupAppLocalizations("en"), c.query)), c.english);
  EXPECT_EQ(textsOf(bannerChips(services::lookupAppLocalizations("zh"), c.query)), c.chinese);
}

// An empty keyword and an empty tag list count as no filter, like the default query. In the full
// query each tag gets its own chip, so six fields give seven chips, and the tags stay as written
// in both languages.
INSTANTIATE_TEST_SUITE_P(
    Queries, BannerChips,
    ::testing::Values(
        BannerCase{"TheDefaultQuery", SearchModel{}, {}, {}},
        BannerCase{"AKeyword",
                   SearchModel{.keyword = "milk"},
                   {"Filter result for \"milk\""},
                   {"milk 的过滤结果"}},
        BannerCase{"AnEmptyKeywordAndNoTags",
                   SearchModel{.keyword = "", .tags = std::vector<std::string>{}},
                   {},
                   {}},
        BannerCase{
            "OnlyChildren", SearchModel{.includeChildren = true}, {"Show Children"}, {"显示子项"}},
        BannerCase{"Everything",
                   SearchModel{.keyword = "milk",
                               .tags = std::vector<std::string>{"home", "家务"},
                               .planPk = uuidOf(9),
                               .includeDeleted = true,
                               .pgrId = uuidOf(4),
                               .includeChildren = true},
                   {"Tasks of Plan 01000000-0000-0000-0000-000000000009",
                    "Progress Account #01000000-0000-0000-0000-000000000004",
                    "Filter result for \"milk\"", "home", "家务", "Show Deleted!", "Show Children"},
                   {"计划 01000000-0000-0000-0000-000000000009 的任务",
                    "进度账户 #01000000-0000-0000-0000-000000000004", "milk 的过滤结果", "home",
                    "家务", "显示删除的!", "显示子项"}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(FilterBanner, FollowsTheFilterAndItsCloseButtonResetsIt) {
  test::SectionFixture fixture;
  auto& container = fixture.container();
  FilterBanner banner(fixture.texts, container);
  EXPECT_TRUE(banner.isHidden()) << "nothing to show for the default filter";
  EXPECT_EQ(banner.clearButton(), nullptr);
  // The banner follows the provider during set() itself, so no run of the scheduler comes between
  // the change and the checks.
  container.notifier(engine::filterProvider).set(SearchModel{.includeChildren = true});
  EXPECT_FALSE(banner.isHidden());
  EXPECT_EQ(textsOf(banner.chips()), (std::vector<std::string>{"Show Children"}));
  // The close button exists only while there are chips: it was null for the default filter above,
  // so it has to be fetched again after the filter changes.
  ASSERT_NE(banner.clearButton(), nullptr);
  banner.clearButton()->click();
  EXPECT_EQ(container.read(engine::filterProvider), SearchModel{});
  EXPECT_TRUE(banner.isHidden());
  // Only includeDeleted still counts as a filter.
  container.notifier(engine::filterProvider).set(SearchModel{.includeDeleted = true});
  EXPECT_FALSE(banner.isHidden());
  EXPECT_EQ(banner.chips().front().kind, BannerChip::Kind::warning);
}

TEST(FilterBanner, OverABackgroundImageItsChipsAndCloseIconLieOnPlates) {
  test::SectionFixture fixture;
  auto& container = fixture.container();
  FilterBanner banner(fixture.texts, container);
  container.notifier(engine::filterProvider).set(SearchModel{.includeChildren = true});
  // The banner needs a real size and a pass of events, so that chips and button are laid out
  // before the picture is examined.
  banner.resize(600, banner.sizeHint().height());
  banner.show();
  QApplication::processEvents();
  ASSERT_NE(banner.clearButton(), nullptr);
  // An empty list means that no text or icon was found lying directly on the image without a plate
  // under it.
  EXPECT_EQ(test::textsOnTheImage(banner), std::vector<std::string>());
}

}  // namespace
}  // namespace qm::pages
