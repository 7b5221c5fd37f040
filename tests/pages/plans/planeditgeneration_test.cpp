/*
 * Takes plans through the editor and then through the built-in generation service, and checks the
 * tasks of one week. The first loop adds, opens, edits and saves the plans of a table, which all
 * stay in one database. The second loop moves the clock from 14 to 20 December, generates one day
 * at a time and compares that day's task texts with the sum of the table. A plan that runs on a
 * wrong day therefore fails the comparison of that day, whichever plan it is.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "engine/daygeneration.h"
#include "engine/planeditcontroller.h"
#include "infer/lunarcalendar.h"
#include "model/datefunctions.h"
#include "model/settingsmodel.h"
#include "model/taskwrapper.h"
#include "pages/common/entityeditor.h"
#include "pages/common/starttimefield.h"
#include "pages/common/tageditor.h"
#include "pages/plans/controlrow.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/plancontrolssection.h"
#include "pages/plans/triggerdialog.h"
#include "tests/pages/plans/planeditfixture.h"

namespace qm::pages {
namespace {

using Json = nlohmann::ordered_json;
using Scripted = ScriptedDialogPresenter::Scripted;
using test::plans::PlanEditFixture;

// A plan edited on the page and saved, and the days of Monday 14 to Sunday 20 December 2026 on
// which the built-in service then gives its task, with the task's text.
struct SavedPlan {
  // Also the plan's description when `plan` has no "desc" key.
  std::string name;
  Json plan;
  // Must leave a difference from the stored plan, which the test asserts before it saves.
  std::function<void(PlanEditPage&, PlanEditFixture&)> edit;
  // Keyed by day of the month; a day that is missing here expects no task of this plan.
  std::map<int, std::string> tasks;
};

// Computes the lunar date of 16 December with the calendar code, so the table needs no date worked
// out by hand. The text is the prefix, the month, a hyphen and the day.
std::string lunarOf16December() {
  const auto lunar = infer::lunarFromCivil({2026, 12, 16});
  return "农历" + std::to_string(lunar->month) + "-" + std::to_string(lunar->day);
}

std::map<int, std::string> everyDay(const std::string& text) {
  std::map<int, std::string> days;
  for (int day = 14; day <= 20; ++day) {
    days[day] = text;
  }
  return days;
}

TEST(PlanEditGeneration, EveryPlanTheEditorSavesIsValidAndTheBuiltInServiceRunsIt) {
  PlanEditFixture f;
  const std::vector<SavedPlan> plans{
      {"Weekly review",
       {{"trigger", {{{"pattern", "DateRP"}, {"every", "Mon"}}}}},
       [](PlanEditPage& page, PlanEditFixture& fx) {
         // The row's arguments carry the callbacks for a chosen time, so no picker is opened.
         // std::get throws unless the row is in its state without a start time.
         std::get<OpenTimeArgs>(page.startTimeField()->args())
             .onTimeSelected(model::DateTime::local(2026, 12, 14, 8, 30));
         fx.addTag(page.tagEditor(), "home");
         page.controls()->maxCountRow()->increaseButton()->click();
         page.controls()->maxCountRow()->increaseButton()->click();
       },
       {{14, "Weekly review"}}},
      {"Lunar",
       {{"trigger", {{{"pattern", "DateRP"}, {"every", lunarOf16December()}}}}},
       [](PlanEditPage& page, PlanEditFixture&) {
         std::get<OpenTimeArgs>(page.startTimeField()->args())
             .onTimeWordSelected(std::string("sunset"));
       },
       {{16, "Lunar"}}},
      {"Rotating",
       {{"desc", {"a", "b", "c"}}, {"trigger", {PlanEditFixture::dailyTrigger()}}},
       [](PlanEditPage& page, PlanEditFixture&) {
         // After two steps the week begins at "b" and moves on one line a day, wrapping after "c".
         page.descriptionEditor()->currentRow()->increaseButton()->click();
         page.descriptionEditor()->currentRow()->increaseButton()->click();
       },
       {{14, "b"}, {15, "c"}, {16, "a"}, {17, "b"}, {18, "c"}, {19, "a"}, {20, "b"}}},
      {"Delayed",
       {{"trigger", {PlanEditFixture::dailyTrigger()}}},
       [](PlanEditPage& page, PlanEditFixture& fx) {
         // 16 December is the Wednesday of this week, so that day is absent from the expected map.
         fx.addTag(page.controls()->delayIfEditor(), "Wed");
         // Two activations switch the plan off and on again, so it is saved as enabled and still
         // runs.
         page.controls()->enabledRow()->activate();
         page.controls()->enabledRow()->activate();
       },
       {{14, "Delayed"},
        {15, "Delayed"},
        {17, "Delayed"},
        {18, "Delayed"},
        {19, "Delayed"},
        {20, "Delayed"}}},
      {"Added",
       Json::object(),
       [](PlanEditPage& page, PlanEditFixture& fx) {
         // The answers are used in order: the first entry of the menu, then Save in the trigger
         // dialog.
         fx.day.dialogs.queue(Scripted::pick(0));
         fx.day.dialogs.queue(Scripted::button(std::string(kTriggerSaveValue)));
         page.addTrigger();
         fx.day.settle();
       },
       {{14, "Added"},
        {15, "Added"},
        {16, "Added"},
        {17, "Added"},
        {18, "Added"},
        {19, "Added"},
        {20, "Added"}}},
      {"Switched",
       {{"desc", {"one line"}}, {"index", 1}, {"trigger", {PlanEditFixture::dailyTrigger()}}},
       [](PlanEditPage& page, PlanEditFixture&) { page.toggleDescMode(); },
       everyDay("one line")},
  };

  for (const SavedPlan& saved : plans) {
    Json json = saved.plan;
    if (!json.contains("desc")) {
      json["desc"] = saved.name;
    }
    const model::UuidBytes uuid = f.addPlan(json);
    auto page = f.open(uuid);
    saved.edit(*page, f);
    ASSERT_TRUE(page->controller().hasChanges()) << saved.name;
    page->editor()->save();
    f.day.settle();
    ASSERT_TRUE(page->editor()->isClosed())
        << saved.name << ": " << page->editor()->errorText().value_or("");
    EXPECT_TRUE(f.stored(uuid).model.validate().empty()) << saved.name;
  }

  // The day pages' path: the built-in service, day by day.
  engine::DayGenerator generator(*f.day.database, f.day.scheduler, *f.day.network);
  model::SettingsModel settings;
  settings.timezone = "UTC";
  settings.serverUrl = "builtin:";
  // Gathers the table by day. For the 14th this gives "Weekly review", "b", "Delayed", "Added" and
  // "one line"; for the 16th "Lunar", "a", "Added" and "one line".
  std::map<int, std::vector<std::string>> expected;
  for (const SavedPlan& saved : plans) {
    for (const auto& [day, text] : saved.tasks) {
      expected[day].push_back(text);
    }
  }
  for (int day = 14; day <= 20; ++day) {
    const model::DateTime date = model::DateTime::utc(2026, 12, day, 9);
    // The clock and the requested date are the same instant, 09:00 UTC, which lies on the same day
    // in the zone of the settings.
    f.day.clock.clock().set(date);
    std::optional<std::int64_t> count;
    std::exception_ptr failure;
    generator.generateTasksOfDate(date, settings)
        .onComplete([&](const std::int64_t& n) { count = n; },
                    [&](std::exception_ptr error) { failure = error; });
    // The result arrives through the scheduler, which is run by hand here. The limit of 100 rounds
    // turns a generation that does not finish into a failed assertion instead of a hang.
    for (int i = 0; i < 100 && !count && !failure; ++i) {
      f.day.scheduler.runPending();
    }
    ASSERT_FALSE(failure) << day;
    ASSERT_TRUE(count) << day;
    std::vector<std::string> shown;
    for (const model::TaskWrapper& item :
         data::GlobalOrdersDao(*f.day.database).loadTasksOfDate(date, settings.timezone)) {
      shown.push_back(item.content());
    }
    // Both sides are sorted, so the order of the day's tasks does not matter, but a duplicate or a
    // missing task still does.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> wanted = expected[day];
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(shown, wanted) << day;
  }
  // The built-in service did its work without a network request.
  EXPECT_EQ(f.day.network->requests, 0);
}

}  // namespace
}  // namespace qm::pages
