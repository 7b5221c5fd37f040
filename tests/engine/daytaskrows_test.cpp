/*
 * Checks how a day's tasks become rows on screen and what the list does around them. Single items
 * go through taskRowState for toggles, menus, swipe panes and colours, while layoutDayList
 * arranges whole lists into rows and dragMove turns row numbers back into item indices. One test
 * carries such a move through BulkTaskActions into the database and reads the new order back. The
 * rest covers the first scroll position, the line offering to generate tasks, and the error texts.
 * Labels are checked in both English and Chinese in many places, since they come from the
 * localizations passed in.
 */
#include "engine/daytaskrows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/globalordersdao.h"
#include "engine/apifailure.h"
#include "engine/bulktaskactions.h"
#include "engine/httptransport.h"
#include "model/errors.h"
#include "tests/support/engine/taskfixtures.h"

namespace qm::engine {
namespace {

using model::Color;
using model::DateTime;
using model::TaskWrapper;

const services::AppLocalizations& rowsEnglish() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& rowsChinese() {
  return services::lookupAppLocalizations("zh");
}

// Each task gets a random uuid, so tasks with equal content stay distinct and no test can rely on
// a particular id.
model::Task rowsTask(std::string content, bool done = false) {
  model::Task task;
  task.uuid = model::UuidBytes::random();
  task.content = std::move(content);
  task.date = DateTime::local(2026, 12, 14);
  task.done = done;
  return task;
}

TaskWrapper realItem(std::string content, bool done = false) {
  return TaskWrapper::task(0, rowsTask(std::move(content), done));
}

TaskWrapper potentialItem(std::string content, std::optional<model::StyleModel> style = {}) {
  model::PTask pTask;
  pTask.uuid = model::UuidBytes::random();
  pTask.content = std::move(content);
  pTask.whichDay = DateTime::local(2026, 12, 14);
  model::Plan plan;
  // The style sits on the plan, so a colour given to this helper reaches a row only if the row
  // code reads the plan of a potential task.
  plan.model.style = std::move(style);
  return TaskWrapper::pTask(0, std::move(pTask), std::move(plan));
}

TaskWrapper bannerItem(std::string content) {
  model::Task task = rowsTask(std::move(content));
  task.style = model::StyleModel{.showInBanner = true};
  return TaskWrapper::task(0, std::move(task));
}

// ---- Row states ------------------------------------------------------------------------------

TEST(TaskRowState, EachKindOfRowOffersItsOwnLeadingToggleMenuAndSwipePane) {
  model::Task deletedTask = rowsTask("gone");
  deletedTask.deleted = true;
  const TaskWrapper deleted = TaskWrapper::task(0, deletedTask);
  const TaskWrapper done = realItem("done", true);
  const TaskWrapper potential = potentialItem("maybe");

  const TaskRowState deletedRow = taskRowState({.item = deleted}, false, rowsEnglish());
  EXPECT_TRUE(deletedRow.struckThrough);
  EXPECT_EQ(deletedRow.leading, RowLeading::doneToggle);
  // The last field is true for the actions that delete and false for restore and copy. For a
  // deleted item the menu and the swipe pane hold the same entries in the same order.
  const std::vector<RowActionEntry> forever{{RowAction::purge, "Del Forever", true},
                                            {RowAction::restore, "Restore", false}};
  EXPECT_EQ(deletedRow.menu, forever);
  EXPECT_EQ(deletedRow.swipe, forever);
  EXPECT_EQ(deletedRow.swipeFraction, 0.5);

  const TaskRowState doneRow = taskRowState({.item = done}, false, rowsChinese());
  EXPECT_TRUE(doneRow.checked);
  EXPECT_TRUE(doneRow.muted);
  EXPECT_FALSE(doneRow.struckThrough);
  // The same two actions appear in opposite order: copy comes first in the menu, delete first in
  // the swipe pane.
  EXPECT_EQ(doneRow.menu, (std::vector<RowActionEntry>{{RowAction::copy, "复制", false},
                                                       {RowAction::remove, "删除", true}}));
  EXPECT_EQ(doneRow.swipe, (std::vector<RowActionEntry>{{RowAction::remove, "删除", true},
                                                        {RowAction::copy, "复制", false}}));
  EXPECT_EQ(doneRow.swipeFraction, 0.4);
  EXPECT_TRUE(doneRow.swipeLabels);

  const TaskRowState potentialRow = taskRowState({.item = potential}, false, rowsEnglish());
  EXPECT_EQ(potentialRow.leading, RowLeading::none) << "a potential task has no done toggle";
  // Faded marks a potential task and muted a finished one; the two are separate states, and
  // neither strikes the text through.
  EXPECT_TRUE(potentialRow.faded);
  EXPECT_FALSE(potentialRow.muted);
  EXPECT_EQ(potentialRow.menu, (std::vector<RowActionEntry>{{RowAction::remove, "Delete", true}}));
  EXPECT_EQ(potentialRow.swipeFraction, 0.25);

  const TaskRowState compactSearch =
      taskRowState({.item = done, .asSearchResult = true, .compact = true}, false, rowsEnglish());
  EXPECT_EQ(compactSearch.leading, RowLeading::none);
  EXPECT_TRUE(compactSearch.swipe.empty());
  EXPECT_EQ(compactSearch.menu.size(), 2U);

  const TaskRowState selecting =
      taskRowState({.item = potential, .selectionMode = true}, true, rowsEnglish());
  EXPECT_EQ(selecting.leading, RowLeading::selectionToggle);
  EXPECT_TRUE(selecting.checked);
}

TEST(TaskRowState, SubItemsIndentUnlessCompactAndTheSubtitleShowsDurationAndStart) {
  model::Task child = rowsTask("child");
  // No task with this id exists in the test: the link alone makes the row a sub-item and indents
  // it.
  child.link.parentId = model::UuidBytes::random();
  child.startTime = DateTime::local(2026, 12, 14, 9, 5);
  child.notificationId = 12;
  child.style = model::StyleModel{.timeTaken = std::chrono::minutes(90)};
  const TaskWrapper item = TaskWrapper::task(0, child);

  const TaskRowState row = taskRowState({.item = item}, false, rowsEnglish());
  EXPECT_TRUE(row.indented);
  EXPECT_TRUE(row.hasSubtitle);
  EXPECT_EQ(row.startText, "09:05");
  EXPECT_TRUE(row.reminderClock);
  // A reminder that cannot reach the desktop does not look armed.
  EXPECT_FALSE(taskRowState({.item = item, .notificationsAvailable = false}, false, rowsEnglish())
                   .reminderClock);
  // Just the presence of a duration text is checked here, not its wording.
  ASSERT_TRUE(row.durationText);
  EXPECT_FALSE(taskRowState({.item = item, .compact = true}, false, rowsEnglish()).indented);

  EXPECT_FALSE(taskRowState({.item = realItem("bare")}, false, rowsEnglish()).hasSubtitle);
  const TaskWrapper parent =
      TaskWrapper::task(0, rowsTask("parent"), std::vector<TaskWrapper>{realItem("sub")});
  // Neither the parent nor its sub-item has a time, so the subtitle line comes from the sub-items
  // alone and stays without duration or start text.
  const TaskRowState withSubs = taskRowState({.item = parent}, false, rowsEnglish());
  EXPECT_TRUE(withSubs.hasSubtitle) << "sub-items keep an empty subtitle line";
  EXPECT_FALSE(withSubs.durationText);
  EXPECT_FALSE(withSubs.startText);
}

TEST(RowColours, TextOnAColourIsWhiteOrNearBlackWhicheverStandsOutMore) {
  struct Case {
    std::uint32_t fill;
    std::uint32_t text;
  };
  // The near-black 0xDD000000 is partly transparent and lets about 13 percent of the fill through,
  // which costs contrast. On 0xFF777777 white reaches about 4.48:1 and near-black about 4.2:1,
  // both under 4.5:1, so opaque black with about 4.7:1 is used. One step darker, white still
  // reaches about 4.54:1 and is kept.
  const Case cases[] = {
      {0xFF000000U, 0xFFFFFFFFU},  // black
      {0xFF1565C0U, 0xFFFFFFFFU},  // dark blue
      {0xFF767676U, 0xFFFFFFFFU},  // grey where white still reaches 4.5:1
      {0xFF777777U, 0xFF000000U},  // one step lighter neither does: full black
      {0xFFFF0000U, 0xDD000000U},  // red: 4.9:1 with near-black, 4.0:1 with white
      {0xFFBBBBBBU, 0xDD000000U},  // grey of luminance just under 0.5
      {0xFFFFEB3BU, 0xDD000000U},  // yellow
      {0x00FFFFFFU, 0xDD000000U},  // white, alpha ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Color{c.fill}.toString());
    EXPECT_EQ(textColorOn(Color{c.fill}), Color{c.text});
  }
  // White is the upper end of the luminance scale, which the contrast ratios above are computed
  // from.
  EXPECT_DOUBLE_EQ(relativeLuminance(Color{0xFFFFFFFFU}), 1.0);

  const TaskWrapper coloured =
      potentialItem("coloured", model::StyleModel{.color = Color{0xFF1565C0U}});
  const TaskRowState row = taskRowState({.item = coloured}, false, rowsEnglish());
  EXPECT_EQ(row.fill, Color{0xFF1565C0U});
  // The text colour follows from the fill: dark blue on the row gives white text, as in the table.
  EXPECT_EQ(row.textOnFill, Color{0xFFFFFFFFU});
}

// ---- The list --------------------------------------------------------------------------------

TEST(DayListLayout, BannerFilterBannerTasksAndFooterComeInThatOrder) {
  const std::vector<TaskWrapper> items{realItem("a"), bannerItem("notice"), realItem("b"),
                                       potentialItem("c")};
  // The number in a row is an index into the list of its own kind: banner rows count through
  // bannerItems and task rows through listItems. The notice is taken out of the second place and
  // put first, so "b" moves from index 2 of the input to index 1 of listItems.
  const DayListLayout plain = layoutDayList(items, false, false, rowsEnglish());
  EXPECT_EQ(plain.rows, (std::vector<DayListRow>{{DayListRowKind::banner, 0},
                                                 {DayListRowKind::task, 0},
                                                 {DayListRowKind::task, 1},
                                                 {DayListRowKind::task, 2},
                                                 {DayListRowKind::footer, 0}}));
  ASSERT_EQ(plain.listItems.size(), 3U);
  EXPECT_EQ(plain.listItems[1].content(), "b");
  EXPECT_EQ(plain.bannerItems.front().content(), "notice");
  EXPECT_EQ(plain.footerText, "3 Task") << "banner items are not counted";
  EXPECT_TRUE(plain.reorderable);

  const DayListLayout filtered = layoutDayList(items, false, true, rowsChinese());
  EXPECT_EQ(filtered.rows[1], (DayListRow{DayListRowKind::filterBanner, 0}));
  // One banner, the filter banner, three tasks and the footer make six rows.
  EXPECT_EQ(filtered.rows.size(), 6U);
  EXPECT_EQ(filtered.footerText, "3 任务");
  EXPECT_FALSE(filtered.reorderable);

  // While selecting, banner items stay at their place among the tasks so that they can be picked
  // too. The filter is on here as well, but its banner is left out.
  const DayListLayout selecting = layoutDayList(items, true, true, rowsEnglish());
  EXPECT_EQ(selecting.rows.size(), 4U) << "every item a task row, no banner and no footer";
  EXPECT_EQ(selecting.listItems[1].content(), "notice");
  EXPECT_FALSE(selecting.reorderable);

  const DayListLayout onlyBanner =
      layoutDayList({bannerItem("notice")}, false, false, rowsEnglish());
  // A day with nothing but a banner item counts as having no tasks, since the footer looks at
  // listItems.
  EXPECT_EQ(onlyBanner.footerText, "No tasks for today");
  EXPECT_EQ(layoutDayList({}, false, false, rowsChinese()).footerText, "今天没有任务");
}

TEST(DayListDrag, DropRowsMapToTheIndicesOfTheListItems) {
  // Rows: banner 0, tasks 1..4, footer 5.
  const DayListLayout layout = layoutDayList(
      {bannerItem("notice"), realItem("A"), realItem("B"), realItem("C"), realItem("D")}, false,
      false, rowsEnglish());
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t drop;
    std::optional<ItemMove> move;
  };
  // The drop row means the gap above that row, and the new index is counted before the dragged
  // item is taken out. Task rows start at 1, so dragging row 1 to row 3 gives item 0 and gap 2,
  // which puts A between B and C. Drops above the first task are limited to 0 and drops past the
  // last one to 4. Gaps directly above and below the dragged row change nothing and give no move.
  const Case cases[] = {
      {"first below the second", 1, 3, ItemMove{0, 2}},
      {"last to the top", 4, 1, ItemMove{3, 0}},
      {"onto the banner counts as the top", 4, 0, ItemMove{3, 0}},
      {"onto the footer counts as the end", 1, 5, ItemMove{0, 4}},
      {"past everything counts as the end", 2, 99, ItemMove{1, 4}},
      {"before itself", 2, 2, std::nullopt},
      {"before the next row", 2, 3, std::nullopt},
      {"the banner is not dragged", 0, 3, std::nullopt},
      {"the footer is not dragged", 5, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dragMove(layout, c.from, c.drop), c.move);
  }
  const DayListLayout filtered =
      layoutDayList({realItem("A"), realItem("B")}, false, true, rowsEnglish());
  // Rows here are the filter banner, two tasks and the footer. Without the filter this drag from
  // the first task to the end would be a real move, so the refusal comes from the layout not being
  // reorderable.
  EXPECT_EQ(dragMove(filtered, 1, 3), std::nullopt) << "a filtered list is not reordered";
}

class DayListDropTest : public test::TaskFixture {};

TEST_F(DayListDropTest, ADropBelowTheBannerStoresTheOrderShownAtTheDrop) {
  const std::optional<std::string> zone = "Asia/Shanghai";
  // With the smallest key the notice is stored ahead of the tasks, so positions in the loaded list
  // and in listItems differ by one.
  model::Task banner = plain("notice", 500);
  banner.style = model::StyleModel{.showInBanner = true};
  add(banner);
  for (const auto& [content, key] :
       std::vector<std::pair<std::string, std::int64_t>>{{"A", 1000}, {"B", 2000}, {"C", 3000}}) {
    add(plain(content, key));
  }
  // Loads from the database on each call, so the last check sees the stored order and not the
  // layout taken before the move.
  const auto shownContents = [&] {
    std::vector<std::string> out;
    for (const TaskWrapper& item :
         layoutDayList(data::GlobalOrdersDao(db).loadTasksOfDate(day(), zone), false, false,
                       rowsEnglish())
             .listItems) {
      out.push_back(item.content());
    }
    return out;
  };
  const DayListLayout layout = layoutDayList(data::GlobalOrdersDao(db).loadTasksOfDate(day(), zone),
                                             false, false, rowsEnglish());
  // C (row 3) dragged up to just under the banner (before row 1).
  const std::optional<ItemMove> move = dragMove(layout, 3, 1);
  // C is row 3 and the banner takes row 0, so C is item 2; the gap above row 1 is index 0.
  // Stopping here on a mismatch also keeps the code below from reading an empty move.
  ASSERT_EQ(move, (ItemMove{2, 0}));

  BulkTaskActions(db, reminders)
      .moveTaskItem(layout.listItems, move->oldIndex, move->newIndex, zone);

  EXPECT_EQ(shownContents(), (std::vector<std::string>{"C", "A", "B"}));
}

// ---- Day kind and first-view scroll ----------------------------------------------------------

std::vector<TaskWrapper> dayOf(std::size_t count, std::size_t leadingDone) {
  std::vector<TaskWrapper> items;
  for (std::size_t i = 0; i < count; ++i) {
    // The first leadingDone items are done and the rest open; a value of count or more makes all
    // of them done.
    items.push_back(realItem("task " + std::to_string(i), i < leadingDone));
  }
  return items;
}

TEST(FirstViewScroll, TodayJumpsPastTheLeadingDoneRunOnlyWhenItIsLongEnough) {
  using Jump = FirstViewScroll::Jump;
  struct Case {
    const char* name;
    std::size_t count;
    std::size_t leadingDone;
    FirstViewScroll expected;
  };
  // The last eight items are not examined. Among the others k is the index of the last item in the
  // leading done run, and the offset is k rows of 88 less 44. Five done out of twelve give k = 3
  // and 220; all done out of twenty give k = 11 and 924. When k is 0, or nothing is done, there is
  // no jump. The last field is true in each case, so the first view counts as used up even without
  // a jump.
  const Case cases[] = {
      // Items 0 to 3 are examined (12 - 8); k ends at 3.
      {"twelve items, five done", 12, 5, {Jump::toOffset, 3 * 88 - 44, true}},
      {"twenty items, ten done", 20, 10, {Jump::toOffset, 9 * 88 - 44, true}},
      {"twenty items, all done", 20, 20, {Jump::toOffset, 11 * 88 - 44, true}},
      {"nine items, all done: only item 0 examined", 9, 9, {Jump::none, 0, true}},
      {"twelve items, one done: k is 0", 12, 1, {Jump::none, 0, true}},
      {"eight items, all done", 8, 8, {Jump::none, 0, true}},
      {"twelve items, none done", 12, 0, {Jump::none, 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstViewScroll(dayOf(c.count, c.leadingDone), DayKind::today, true), c.expected);
  }
  std::vector<TaskWrapper> withPotential = dayOf(12, 5);
  // The potential task replaces a done one inside the run of five and ends the run at item 1,
  // which gives an offset of 44.
  withPotential[2] = potentialItem("maybe");
  EXPECT_EQ(firstViewScroll(withPotential, DayKind::today, true),
            (FirstViewScroll{Jump::toOffset, 1 * 88 - 44, true}))
      << "a potential task counts as not done";
}

TEST(FirstViewScroll, PastDaysGoToTheEndFutureDaysKeepTheFlagAndASeenDayStays) {
  using Jump = FirstViewScroll::Jump;
  const std::vector<TaskWrapper> items = dayOf(3, 0);
  // A past day goes to the end whatever its items are; none of these three is done.
  EXPECT_EQ(firstViewScroll(items, DayKind::past, true), (FirstViewScroll{Jump::toEnd, 0, true}));
  // The default value asks for no jump and leaves the first-view flag in place, so the flag is
  // still set when another day is opened.
  EXPECT_EQ(firstViewScroll(items, DayKind::future, true), FirstViewScroll{});
  EXPECT_EQ(firstViewScroll(items, DayKind::unspecified, true), FirstViewScroll{});
  // The same list on the same kind of day would scroll to 220 if the flag were set, so the last
  // argument alone prevents the jump.
  EXPECT_EQ(firstViewScroll(dayOf(12, 5), DayKind::today, false), FirstViewScroll{});

  const DateTime now = DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9);
  // Fourteen hours after now is still today, since the calendar day decides and not the distance
  // in time.
  EXPECT_EQ(dayKindOf(false, DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 23), now),
            DayKind::today);
  EXPECT_EQ(dayKindOf(false, DateTime::local(2026, 12, 13, 23), now), DayKind::past);
  EXPECT_EQ(dayKindOf(false, DateTime::local(2027, 1, 1), now), DayKind::future);
  // The flag for tasks without a date wins even though the date passed equals now.
  EXPECT_EQ(dayKindOf(true, now, now), DayKind::unspecified);
}

// ---- Footer generation line ------------------------------------------------------------------

TEST(ListHeaderGeneration, TodayBeforeGenerationAndFutureDaysWithoutPotentialTasksOfferALink) {
  const DateTime now = DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9);
  const DateTime future = DateTime::zoned("Asia/Shanghai", 2026, 12, 16, 9);
  const DateTime past = DateTime::zoned("Asia/Shanghai", 2026, 12, 13, 9);
  struct Case {
    const char* name;
    GenerationInputs inputs;
    GenerationLine line;
  };
  // For today the notGenerated flag decides, for a future day the absence of potential tasks does,
  // and a past day gets no line with either. A run in progress replaces the link. A last count of
  // 0 reports that nothing came of the run, while an unset count or a positive one offers the
  // link. Having no plans changes the line only where one would be shown: today after generation
  // stays without a line.
  const Case cases[] = {
      {"today not generated",
       {.date = now, .now = now, .notGenerated = true},
       GenerationLine::generateToday},
      {"today generated",
       {.date = now, .now = now, .potentialTasksEmpty = true},
       GenerationLine::none},
      {"today while generating",
       {.date = now, .now = now, .notGenerated = true, .generating = true},
       GenerationLine::progress},
      {"future without potential tasks",
       {.date = future, .now = now, .potentialTasksEmpty = true},
       GenerationLine::viewPlanned},
      {"future with potential tasks", {.date = future, .now = now}, GenerationLine::none},
      {"future after a run that made none",
       {.date = future, .now = now, .potentialTasksEmpty = true, .lastCountForDate = 0},
       GenerationLine::noTasksGenerated},
      {"future after a run that made some",
       {.date = future, .now = now, .potentialTasksEmpty = true, .lastCountForDate = 2},
       GenerationLine::viewPlanned},
      {"past day",
       {.date = past, .now = now, .notGenerated = true, .potentialTasksEmpty = true},
       GenerationLine::none},
      {"today without plans",
       {.date = now, .now = now, .notGenerated = true, .noPlans = true},
       GenerationLine::noPlans},
      {"future without plans",
       {.date = future, .now = now, .potentialTasksEmpty = true, .noPlans = true},
       GenerationLine::noPlans},
      {"today generated without plans",
       {.date = now, .now = now, .potentialTasksEmpty = true, .noPlans = true},
       GenerationLine::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(generationLine(c.inputs), c.line);
  }
  // The texts are checked apart from the choice of line, so a change of wording does not disturb
  // the cases above.
  EXPECT_EQ(generationLineText(GenerationLine::generateToday, rowsEnglish()),
            "Generate today's tasks from plans");
  EXPECT_EQ(generationLineText(GenerationLine::generateToday, rowsChinese()), "生成今天计划中的事");
  EXPECT_EQ(generationLineText(GenerationLine::viewPlanned, rowsEnglish()),
            "View planned tasks for this day");
  EXPECT_EQ(generationLineText(GenerationLine::viewPlanned, rowsChinese()), "查看这一天计划中的事");
  EXPECT_EQ(generationLineText(GenerationLine::noTasksGenerated, rowsEnglish()),
            "No tasks generated");
  EXPECT_EQ(generationLineText(GenerationLine::noTasksGenerated, rowsChinese()), "无任务生成");
  EXPECT_EQ(generationLineText(GenerationLine::progress, rowsEnglish()), "");
  EXPECT_EQ(generationLineText(GenerationLine::noPlans, rowsEnglish()),
            "No plans yet: add one in My Plans with the + button or Ctrl+N");
  EXPECT_EQ(generationLineText(GenerationLine::noPlans, rowsChinese()),
            "还没有计划：在“计划清单”中点 + 按钮或按 Ctrl+N 添加");
}

TEST(ListHeaderGeneration, TodayNotGeneratedBeforeTheDayStartSaysWhenItsTasksCome) {
  const DateTime early = DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 5, 30);
  const DateTime late = DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9);
  // Left at its default settings, the model gives a day start of 06:00, which the expected texts
  // below rely on.
  model::SettingsModel defaults;
  model::SettingsModel sevenThirty;
  // Just the hour and minute reach the text; the date part is a filler.
  sevenThirty.dayStartTime = DateTime::local(0, 1, 1, 7, 30);
  const GenerationInputs before{.date = early, .now = early, .notGenerated = true};
  // At 05:30 the day start of 06:00 is still ahead, so the line names that time. Moving the start
  // to 07:30 changes the time named.
  EXPECT_EQ(dayStartLineText(before, defaults, rowsEnglish()),
            "Today's tasks come from your plans after 06:00, the day start time");
  EXPECT_EQ(dayStartLineText(before, defaults, rowsChinese()),
            "今天的任务在日开始时间 06:00 之后从计划生成");
  const GenerationInputs at9{.date = late, .now = late, .notGenerated = true};
  EXPECT_EQ(dayStartLineText(at9, defaults, rowsEnglish()), "") << "the day has begun";
  EXPECT_EQ(dayStartLineText(before, sevenThirty, rowsEnglish()),
            "Today's tasks come from your plans after 07:30, the day start time");
  // This copy and the one below change a single flag each, so a different result comes from that
  // flag and not from the time or the settings.
  GenerationInputs generated = before;
  generated.notGenerated = false;
  EXPECT_EQ(dayStartLineText(generated, defaults, rowsEnglish()), "");
  GenerationInputs noPlans = before;
  noPlans.noPlans = true;
  EXPECT_EQ(dayStartLineText(noPlans, defaults, rowsEnglish()), "");
}

// ---- Failures --------------------------------------------------------------------------------

TEST(DayListErrors, RequestsWithoutAnswerShowTheNetworkTextsAndTheRestTheirOwnText) {
  using Transport = HttpTransportError::Kind;
  struct Case {
    const char* name;
    // An exception_ptr can hold unrelated exception types in one table. To learn which type it
    // holds, the function has to rethrow it.
    std::exception_ptr error;
    const char* english;
    const char* chinese;
  };
  const char* timeoutEn = "Connection timeout. Please try again.";
  const char* timeoutZh = "连接超时，请重试。";
  const char* networkEn = "Network error. Please check your connection.";
  const char* networkZh = "网络错误，请检查网络连接。";
  // The kind of failure decides, not the class: a time-out gives the same text from the transport
  // and from the API, and a refused connection likewise. Other transport failures also count as
  // network errors. An ApiFailure with an HTTP status did get an answer, so its own message and
  // status are shown behind a translated prefix, as is the message of any other exception in the
  // table.
  const Case cases[] = {
      {"time-out", std::make_exception_ptr(HttpTransportError(Transport::timeout, "timed out")),
       timeoutEn, timeoutZh},
      {"refused connection",
       std::make_exception_ptr(HttpTransportError(Transport::connection, "Connection refused")),
       networkEn, networkZh},
      {"other transport failure",
       std::make_exception_ptr(HttpTransportError(Transport::other, "boom")), networkEn, networkZh},
      {"inference timed out",
       std::make_exception_ptr(ApiFailure("timed out", std::nullopt, ApiFailure::Kind::timeout)),
       timeoutEn, timeoutZh},
      {"inference refused",
       std::make_exception_ptr(
           ApiFailure("Connection refused", std::nullopt, ApiFailure::Kind::connection)),
       networkEn, networkZh},
      {"server error answer",
       std::make_exception_ptr(ApiFailure("bad plan", 500, ApiFailure::Kind::httpStatus)),
       "Error: ApiFailure: bad plan (status: 500)", "错误: ApiFailure: bad plan (status: 500)"},
      {"database failure", std::make_exception_ptr(std::runtime_error("disk I/O error")),
       "Error: disk I/O error", "错误: disk I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same exception_ptr is read again for Chinese on the next line, so turning it into text
    // must leave it usable.
    EXPECT_EQ(dayListErrorText(c.error, rowsEnglish()), c.english);
    EXPECT_EQ(dayListErrorText(c.error, rowsChinese()), c.chinese);
  }
}

}  // namespace
}  // namespace qm::engine
