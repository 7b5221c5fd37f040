/*
 * Runs day generation against a real database file in a temporary folder, with the clock,
 * scheduler, network and reminders under the test's control. A typical test stores plans, starts a
 * run for a date and pumps the scheduler through await until the future settles, then reads back
 * the day's tasks, the plan rows or the stored states. The built-in service answers without the
 * transport; a test that needs a particular answer or a failure changes the server address and
 * queues a response or leaves the queue empty. The last test calls the parent and child rule
 * directly, without a database.
 */
#include "engine/daygeneration.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/appdatabase.h"
#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/planstateindaysdao.h"
#include "data/potentialtasksdao.h"
#include "engine/apifailure.h"
#include "engine/todaytaskgenerate.h"
#include "infer/lunarcalendar.h"
#include "model/datefunctions.h"
#include "model/logger.h"
#include "tests/support/clocktexts.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::engine {
namespace {

using namespace qm::model;

// A transport that reaches no network: it answers with the queued responses in order and, once
// none is left, fails the way a refused connection does. The request is recorded before either
// happens, so a test can prove that none was sent.
class NoNetwork final : public HttpTransport {
 public:
  explicit NoNetwork(Scheduler& scheduler) : m_scheduler(scheduler) {}
  Future<HttpResponse> send(const HttpRequest& request) override {
    sent.push_back(request);
    if (!answers.empty()) {
      HttpResponse response = answers.front();
      answers.pop_front();
      return Future<HttpResponse>::ready(m_scheduler, response);
    }
    return Future<HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(HttpTransportError(
                         HttpTransportError::Kind::connection, "Connection refused")));
  }
  std::deque<HttpResponse> answers;
  std::vector<HttpRequest> sent;

 private:
  Scheduler& m_scheduler;
};

// Records the content of each task it is asked to remind of. The recording comes before the throw,
// so a request is noted even when fail is set.
class RecordingReminders final : public ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const Task& task) override {
    reminded.push_back(task.content);
    if (fail) {
      throw std::runtime_error("no notification daemon");
    }
    // The id is the number of requests so far: the first task gets 1, which the reminder test
    // later finds as its notificationId.
    return static_cast<std::int64_t>(reminded.size());
  }
  void cancelReminder(std::int64_t id) override { cancelled.push_back(id); }
  std::vector<std::int64_t> cancelled;
  std::vector<std::string> reminded;
  bool fail = false;
};

// The members build on one another from top to bottom: the database needs the folder and the
// scheduler, and the generator takes the database, scheduler, network and reminders, so their
// order must stay. Time starts at 09:00 on Monday 14 December 2026 in Shanghai, and the local zone
// and the settings both name that same zone.
class DayGenerationTest : public testing::Test {
 protected:
  test::TempDir dir;
  test::ScopedManualClock clock{DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9)};
  ScopedLocalZone local{"Asia/Shanghai"};
  test::ManualScheduler scheduler;
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
  NoNetwork network{scheduler};
  RecordingReminders reminders;
  DayGenerator generator{db, scheduler, network, &reminders};
  // The address builtin: keeps generation off the transport. The settings are handed to each run,
  // so a test can overwrite the address or the zone between two runs without making a new
  // generator.
  SettingsModel settings = [] {
    SettingsModel s;
    s.timezone = "Asia/Shanghai";
    s.serverUrl = "builtin:";
    return s;
  }();

  // Stores a plan parsed from its JSON and returns the uuid the insert gives. seq grows by 1000
  // with each call (1000, 2000 and so on), so the plans have a fixed order, and the expected lists
  // name them in the order they were added.
  UuidBytes addPlan(const std::string& json, std::optional<UuidBytes> category = std::nullopt,
                    std::optional<UuidBytes> parent = std::nullopt) {
    Plan plan = Plan::create(PlanModel::fromJson(Json::parse(json)));
    plan.category = category;
    plan.link.parentId = parent;
    plan.seq = static_cast<std::int64_t>(++m_plans) * 1000;
    return data::PlanInfosDao(db).insertPlan(plan);
  }

  // A day of December 2026 in Shanghai time, at midnight unless an hour is given.
  static DateTime day(int d, int hour = 0) {
    return DateTime::zoned("Asia/Shanghai", 2026, 12, d, hour);
  }

  // Runs the scheduler until the future settles, then returns its value or rethrows its error, so
  // that EXPECT_THROW can see a failure that arrived asynchronously. The loop gives up after 100
  // rounds: a future that never settles is reported as a failed expectation and yields a default T
  // instead of hanging the test.
  template <class T>
  T await(Future<T> future) {
    std::optional<T> value;
    std::exception_ptr error;
    future.onComplete([&](const T& v) { value = v; }, [&](std::exception_ptr e) { error = e; });
    for (int i = 0; i < 100 && !value && !error; ++i) {
      scheduler.runPending();
    }
    if (error) {
      std::rethrow_exception(error);
    }
    EXPECT_TRUE(value) << "the future never completed";
    return value.value_or(T{});
  }

  std::vector<std::string> tasksOf(const DateTime& date) {
    std::vector<std::string> out;
    for (const TaskWrapper& item :
         data::GlobalOrdersDao(db).loadTasksOfDate(date, settings.timezone)) {
      out.push_back(item.content());
    }
    return out;
  }

  // The preview counterpart of tasksOf. Previews are read separately from real tasks, and for a
  // day that has been generated this list is expected to be empty.
  std::vector<std::string> previewOf(const DateTime& date) {
    std::vector<std::string> out;
    for (const TaskWrapper& item :
         data::GlobalOrdersDao(db).loadPotentialTasksOfDate(date, settings.timezone)) {
      out.push_back(item.content());
    }
    return out;
  }

  // Joins the parts as plain text, so the arguments must already be JSON: desc is a quoted string
  // or an array, and trigger is the inside of the trigger array, empty for a plan without
  // triggers. extra goes in just before the closing brace and must therefore begin with a comma.
  static std::string plan(const std::string& desc, const std::string& trigger,
                          const std::string& extra = "") {
    return R"({"desc":)" + desc + R"(,"trigger":[)" + trigger +
           R"(],"tag":[],"off":false,"comment":"")" + extra + "}";
  }

 private:
  int m_plans = 0;
};

TEST_F(DayGenerationTest, AWeekOfDaysThroughTheBuiltInService) {
  // The lunar text is worked out from 16 December, so the plan is due on that day without a lunar
  // date written into the test. A leap month is ruled out because the text names only month and
  // day.
  const auto lunar = infer::lunarFromCivil({2026, 12, 16});
  ASSERT_TRUE(lunar && !lunar->isLeap);
  const std::string lunarText =
      "农历" + std::to_string(lunar->month) + "-" + std::to_string(lunar->day);
  addPlan(plan(R"("Weekly review")", R"({"pattern":"DateRP","every":"Mon"})"));
  addPlan(plan(R"(["a","b"])", R"({"pattern":"AdvancedRP","from":"2026-12-14","every":"3day"})",
               R"(,"index":1)"));
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})", R"(,"at":"08:00")"));
  addPlan(plan(R"("Lunar")", R"({"pattern":"DateRP","every":")" + lunarText + R"("})"));
  addPlan(plan(R"("Delayed")", R"({"pattern":"DateRP","every":"day"})", R"(,"delay_if":"Wed")"));
  addPlan(plan(R"("Nothing")", ""));

  // One row per day from Monday the 14th to Sunday the 20th. The plan that fires every third day
  // is due on the 14th, 17th and 20th, and its two texts alternate, giving a, b, a. The 16th is
  // the Wednesday on which Delayed is held back and also the day the lunar text was made from.
  const std::vector<std::vector<std::string>> expected{
      {"Weekly review", "a", "Stretch", "Delayed"},
      {"Stretch", "Delayed"},
      {"Stretch", "Lunar"},
      {"b", "Stretch", "Delayed"},
      {"Stretch", "Delayed"},
      {"Stretch", "Delayed"},
      {"a", "Stretch", "Delayed"},
  };
  for (int d = 14; d <= 20; ++d) {
    clock.clock().set(day(d, 9));
    const auto count = await(generator.generateTasksOfDate(day(d, 9), settings));
    EXPECT_EQ(count, static_cast<std::int64_t>(expected[d - 14].size())) << d;
    EXPECT_EQ(tasksOf(day(d)), expected[d - 14]) << d;
    EXPECT_TRUE(generator.isDayGenerated(day(d)));
  }
  EXPECT_TRUE(network.sent.empty());
}

TEST_F(DayGenerationTest, PlansAtClockTextsGiveTasksOnTheirDayOrTellWhyThereIsNoTime) {
  const auto& cases = test::clockTextCases();
  for (const test::ClockTextCase& c : cases) {
    // Name and text go through dump(), so quotes or other special characters in them still give
    // valid JSON.
    addPlan(plan(Json(c.name).dump(), R"({"pattern":"DateRP","every":"day"})",
                 ",\"at\":" + Json(c.text).dump()));
  }
  await(generator.generateTasksOfDate(day(14, 9), settings));
  // Start times by task content. One entry per case is expected, whether the task carries the
  // plan's name or the text of the error.
  std::map<std::string, std::optional<DateTime>> starts;
  for (const TaskWrapper& item :
       data::GlobalOrdersDao(db).loadTasksOfDate(day(14), settings.timezone)) {
    starts[item.content()] = item.startTime();
  }
  EXPECT_EQ(starts.size(), cases.size());
  for (const test::ClockTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == test::ClockTextCase::Kind::refused) {
      // The plan's task says what is wrong, at no time, instead of a time the text rolls over to.
      EXPECT_FALSE(starts.contains(c.name));
      const auto failed =
          starts.find("The plan cannot be evaluated: at: " + test::refusedClockTextEnglish(c.text));
      ASSERT_NE(failed, starts.end());
      EXPECT_EQ(failed->second, std::nullopt);
    } else {
      ASSERT_TRUE(starts.contains(c.name));
      const std::optional<DateTime>& start = starts[c.name];
      ASSERT_TRUE(start);
      // Date and time are compared together, so a start that slips into a neighbouring day fails
      // even when its time of day matches.
      EXPECT_EQ(dateKey(*start) + " " + formatHms(*start), "2026-12-14 " + c.at);
    }
  }
}

// At 05:00 the day has not begun for the generator, so an unforced run returns 0 and leaves the
// day open. The forced run then generates it. Of the two runs that follow, one is forced and the
// other comes after the day start, yet both return 0: force skips the day-start gate, not the
// check for a day already generated.
TEST_F(DayGenerationTest, TheDayStartGatesUnforcedRunsAndADayIsNeverGeneratedTwice) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  clock.clock().set(day(14, 5));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 5), settings)), 0);
  EXPECT_FALSE(generator.isDayGenerated(day(14)));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 5), settings, true)), 1);
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 5), settings, true)), 0);
  clock.clock().set(day(14, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 0);
  EXPECT_EQ(tasksOf(day(14)), std::vector<std::string>{"Stretch"});
}

// The second call is made before the first future has been awaited. Both must report 1 although a
// single task is stored; a second run of its own would have found the day generated and returned
// 0. The two calls differ in force, which must not keep them from sharing.
TEST_F(DayGenerationTest, TwoRunsForOneDateShareOneGeneration) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  auto first = generator.generateTasksOfDate(day(14, 9), settings);
  auto second = generator.generateTasksOfDate(day(14, 9), settings, true);
  EXPECT_EQ(await(first), 1);
  EXPECT_EQ(await(second), 1);
  EXPECT_EQ(tasksOf(day(14)), std::vector<std::string>{"Stretch"});
}

TEST_F(DayGenerationTest, ARunWhoseGeneratorIsGoneBeforeTheAnswerWritesNothing) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  auto gone = std::make_unique<DayGenerator>(db, scheduler, network, &reminders);
  // Set on success and on failure alike, so if it stays false neither callback has run.
  bool generationEnded = false;
  gone->generateTasksOfDate(day(14, 9), settings)
      .onComplete([&](std::int64_t) { generationEnded = true; },
                  [&](std::exception_ptr) { generationEnded = true; });
  std::exception_ptr previewError;
  gone->generatePotentialTasksOfDate(day(15, 9), settings)
      .onComplete([](std::int64_t) {}, [&](std::exception_ptr e) { previewError = e; });
  // Both runs have been started but the scheduler has not been pumped yet, so whatever they have
  // queued runs after their generator is gone.
  gone.reset();
  for (int i = 0; i < 100; ++i) {
    scheduler.runPending();
  }
  // The state the generator belonged to is gone: nobody is told, and nothing is stored.
  EXPECT_FALSE(generationEnded);
  // The two kinds of run end differently here: the generation stays silent, while the preview
  // settles with an error.
  EXPECT_TRUE(previewError);
  EXPECT_TRUE(tasksOf(day(14)).empty());
  EXPECT_TRUE(previewOf(day(15)).empty());
  EXPECT_FALSE(data::EventsInDayDao(db).findByDate(day(14)).has_value());
}

TEST_F(DayGenerationTest, ClosedCategoriesTakeNoPartAndParentsAndChildrenFireTogether) {
  data::PlanCategoriesDao categories(db);
  PlanCatg closed = PlanCatg::empty();
  closed.name = "Archive";
  closed.closed = true;
  const UuidBytes archive = categories.insertCategory(closed);
  addPlan(plan(R"("Archived")", R"({"pattern":"DateRP","every":"day"})"), archive);
  const UuidBytes parent = addPlan(plan(R"("Parent")", R"({"pattern":"DateRP","every":"day"})"));
  addPlan(plan(R"("Child of firing")", ""), std::nullopt, parent);
  const UuidBytes silent =
      addPlan(plan(R"("Silent parent")", R"({"pattern":"DateRP","every":"Sun"})"));
  addPlan(plan(R"("Firing child")", R"({"pattern":"DateRP","every":"day"})"), std::nullopt, silent);
  addPlan(plan(R"("Lonely")", ""));

  const auto loaded = loadPlansToInfer(db);
  std::vector<std::string> names;
  for (const Plan& p : loaded) {
    names.push_back(p.behavior());
  }
  // Archived is missing because its category is closed, and Lonely because it has neither a
  // trigger nor a parent. Child of firing has no trigger either but is kept, since its parent may
  // bring it along.
  EXPECT_EQ(names, (std::vector<std::string>{"Parent", "Child of firing", "Silent parent",
                                             "Firing child"}));

  // Four tasks on a Monday: the child without a trigger follows its firing parent, and the parent
  // due only on Sundays is brought in by its firing child.
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 4);
  const auto items = data::GlobalOrdersDao(db).loadTasksOfDate(day(14), settings.timezone);
  std::map<std::string, std::optional<UuidBytes>> parentOf;
  std::map<std::string, UuidBytes> idOf;
  for (const TaskWrapper& item : items) {
    parentOf[item.content()] = item.parentId();
    idOf[item.content()] = *item.uuidOrNone();
  }
  EXPECT_EQ(parentOf.size(), 4U);
  // The links are compared by the uuids of the generated tasks, so a child has to point at its
  // parent's task of this day, not at the parent plan.
  EXPECT_EQ(parentOf["Child of firing"], idOf["Parent"]);
  EXPECT_EQ(parentOf["Firing child"], idOf["Silent parent"]);
  EXPECT_EQ(parentOf["Parent"], std::nullopt);
}

// The generator keeps the plans it read while the plan and category tables stand still; an
// edit of either between two days is read afresh, and a day's own rotation is carried over.
TEST_F(DayGenerationTest, PlansOrCategoriesEditedBetweenTwoDaysAreReadAfresh) {
  const std::string daily = R"({"pattern":"DateRP","every":"day"})";
  data::PlanCategoriesDao categories(db);
  PlanCatg open = PlanCatg::empty();
  open.name = "Garden";
  const UuidBytes garden = categories.insertCategory(open);
  const UuidBytes stretch = addPlan(plan(R"("Stretch")", daily));
  addPlan(plan(R"(["one","two","three"])", daily, R"(,"index":1)"));
  addPlan(plan(R"("Water")", daily), garden);
  data::PlanInfosDao plans(db);

  clock.clock().set(day(14, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 3);
  EXPECT_EQ(tasksOf(day(14)), (std::vector<std::string>{"Stretch", "one", "Water"}));

  Plan edited = plans.getPlanByUuid(stretch).value();
  // Only the desc is taken from the newly parsed plan; everything else stays as it was read from
  // the row, so the update changes just the text.
  edited.model.desc = PlanModel::fromJson(Json::parse(plan(R"("Stretch twice")", daily))).desc;
  plans.updatePlan(edited);
  clock.clock().set(day(15, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(15, 9), settings)), 3);
  EXPECT_EQ(tasksOf(day(15)), (std::vector<std::string>{"Stretch twice", "two", "Water"}));

  // Closing the category touches no plan, yet it must be enough to drop Water on the 16th, while
  // the rotating plan still moves on to its third text.
  PlanCatg closing = categories.getCategories().front();
  closing.closed = true;
  categories.updateCategory(closing);
  clock.clock().set(day(16, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(16, 9), settings)), 2);
  EXPECT_EQ(tasksOf(day(16)), (std::vector<std::string>{"Stretch twice", "three"}));

  // What the generator holds after its own writes is what a fresh read gives.
  const std::optional<PlansAndAnswer> next = await(generator.fetchTaskOfDate(day(17, 9), settings));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next->stored, loadPlansToInfer(db));
}

// A generator that keeps its plans writes only what each day changes into the stored texts; the
// rows must read as a generator that reads and rewrites every plan each day leaves them, also
// around an edit between two days.
TEST_F(DayGenerationTest, PlanRowsAfterEachDayAreThoseAFullRewriteLeaves) {
  // The second database gets the same plans and the same days, but through a generator made anew
  // for each day, which has no plans kept from the day before.
  test::TempDir otherDir;
  data::AppDatabase rewritten{otherDir.file("quillmor.db"), scheduler};
  const std::string daily = R"({"pattern":"DateRP","every":"day"})";
  // The plans cover rotation with and without a stored index, an index beyond the number of texts,
  // a limited count and a delay. One holds escapes, non-ASCII characters and a text that itself
  // looks like index and trigger keys: a write that searched the stored JSON for a key without
  // regard to strings would change the wrong place.
  const std::string plans[] = {
      plan(R"(["one","two","three"])", daily, R"(,"index":1)"),
      plan(R"(["a","b","c","d"])", daily),
      plan(R"("Stretch")", daily),
      plan(R"(["读书 \"引号\" \\ 🌙","tab\there","a,\"index\":9,\"trigger\":[]"])", daily,
           R"(,"index":1,"at":"sunset-30m")"),
      plan(R"(["x","y"])", daily, R"(,"index":5)"),
      plan(R"(["Mon","not Mon"])", R"({"pattern":"DateRP","every":"Mon"})", R"(,"index":2)"),
      plan(R"(["twice","then done","never"])", daily, R"(,"index":1,"max_count":2)"),
      plan(R"(["only"])", daily, R"(,"index":1,"delay_if":"Wed")"),
  };
  std::vector<UuidBytes> kept;
  std::vector<UuidBytes> fresh;
  for (const std::string& json : plans) {
    kept.push_back(addPlan(json));
    // The copy is read back from the first database rather than parsed again. The uuid its insert
    // returns is kept in a list of its own, because the edit on the 17th has to find the plan in
    // either database.
    Plan copy = data::PlanInfosDao(db).getPlanByUuid(kept.back()).value();
    fresh.push_back(data::PlanInfosDao(rewritten).insertPlan(copy));
  }
  // Joins the compared columns of all plans into one text ordered by seq, so a single comparison
  // covers every row. In SQLite a NULL anywhere in the chain makes that row's text NULL, which
  // group_concat skips, so only columns that hold a value belong here.
  const auto rows = [](data::AppDatabase& database) {
    return database
        .queryScalar<std::string>(
            "SELECT group_concat(seq || '|' || json || '|' || tags_joined || '|' || off || '|' ||"
            " deleted || '|' || comment || '|' || updated_at || '|' || sync_status || '|' ||"
            " last_modified_by || '|' || version, char(10))"
            " FROM (SELECT * FROM plan_infos ORDER BY seq)")
        .value_or("");
  };
  for (data::AppDatabase* database : {&db, &rewritten}) {
    // Rows a sync has touched: a day's write must set these columns too.
    database->execute("UPDATE plan_infos SET sync_status = 'synced', last_modified_by = 'phone'");
  }
  const std::string before = rows(db);
  ASSERT_EQ(before, rows(rewritten));
  for (int d = 14; d <= 19; ++d) {
    SCOPED_TRACE(d);
    if (d == 17) {
      // The same edit of the rotating plan in both: the next day must start from it.
      for (auto [database, uuid] : {std::pair{&db, kept[0]}, std::pair{&rewritten, fresh[0]}}) {
        data::PlanInfosDao dao(*database);
        Plan edited = dao.getPlanByUuid(uuid).value();
        edited.model.comment = "edited between two days";
        dao.updatePlan(edited);
      }
    }
    clock.clock().set(day(d, 9));
    const auto count = await(generator.generateTasksOfDate(day(d, 9), settings));
    // Living for one loop round only, this generator has to read every plan afresh. Counts and
    // rows are compared after each day, so a difference shows on the day it arises.
    DayGenerator once(rewritten, scheduler, network, &reminders);
    EXPECT_EQ(await(once.generateTasksOfDate(day(d, 9), settings)), count);
    EXPECT_EQ(rows(db), rows(rewritten));
  }
  // Without this check the test would also pass if neither side had ever written anything.
  EXPECT_NE(rows(db), before);
  const Plan rotating = data::PlanInfosDao(db).getPlanByUuid(kept[0]).value();
  EXPECT_EQ(rotating.model.comment, "edited between two days");
  // Six days over three texts, starting at index 1, lead back to the start: two full turns end at
  // 1 again. The edit on the 17th must not have disturbed that.
  EXPECT_EQ(rotating.model.index, 1);
  // The count started at 2 and six daily runs use it up; a spent count is expected to be absent
  // rather than 0.
  EXPECT_EQ(data::PlanInfosDao(db).getPlanByUuid(kept[6])->model.maxCount, std::nullopt);
}

TEST_F(DayGenerationTest, PlansHandedToARunStayAsReadWhileTheDaysAfterMoveThemOn) {
  const std::string daily = R"({"pattern":"DateRP","every":"day"})";
  addPlan(plan(R"(["one","two","three"])", daily, R"(,"index":1)"));
  addPlan(plan(R"(["a","b","c"])", daily));
  clock.clock().set(day(14, 9));
  const std::optional<PlansAndAnswer> held = await(generator.fetchTaskOfDate(day(14, 9), settings));
  ASSERT_TRUE(held);
  // A copy by value, because held keeps hold of the very plans the fetch gave out: a later change
  // in place would otherwise alter both sides of the comparison.
  const std::vector<Plan> asRead = *held->stored;
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 2);
  clock.clock().set(day(15, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(15, 9), settings)), 2);
  // Both rotations have moved on by now, so plans shared with what the generator goes on changing
  // would no longer match the copy.
  EXPECT_EQ(tasksOf(day(15)), (std::vector<std::string>{"two", "b"}));
  EXPECT_EQ(*held->stored, asRead);
  const std::optional<PlansAndAnswer> next = await(generator.fetchTaskOfDate(day(16, 9), settings));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next->stored, loadPlansToInfer(db));
}

TEST_F(DayGenerationTest, APlanWhoseOnlyTriggerIsUsedUpLeavesThePlansItWasReadWith) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  // This trigger uses on instead of every, so Monday the 14th uses it up and the plan is left
  // without one.
  addPlan(plan(R"("Once")", R"({"pattern":"DateRP","on":["Mon"]})"));
  clock.clock().set(day(14, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 2);
  EXPECT_EQ(tasksOf(day(14)), (std::vector<std::string>{"Stretch", "Once"}));
  // Its trigger fired through, so the plan takes no part any more, as a fresh read says.
  const std::optional<PlansAndAnswer> next = await(generator.fetchTaskOfDate(day(15, 9), settings));
  ASSERT_TRUE(next);
  EXPECT_EQ(*next->stored, loadPlansToInfer(db));
}

TEST_F(DayGenerationTest, EditedPreviewsCarryOverAndThePreviewStoresNoState) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})", R"(,"at":"08:00")"));
  addPlan(plan(R"("Read")", R"({"pattern":"DateRP","every":"day"})"));
  EXPECT_EQ(await(generator.generatePotentialTasksOfDate(day(16), settings)), 2);
  // Previewing the same day again reports 2 once more but must not double the stored previews.
  EXPECT_EQ(await(generator.generatePotentialTasksOfDate(day(16), settings)), 2);
  EXPECT_EQ(previewOf(day(16)), (std::vector<std::string>{"Stretch", "Read"}));
  // A preview does not count as generating the day: it leaves neither an events row nor plan
  // states, so the real run for the 16th can still take place.
  EXPECT_FALSE(data::EventsInDayDao(db).findByDate(day(16)));
  EXPECT_TRUE(data::PlanStateInDaysDao(db).getStatesOfDate(day(16)).states.empty());

  data::PotentialTasksDao pTasks(db);
  const auto preview =
      data::GlobalOrdersDao(db).loadPotentialTasksOfDate(day(16), settings.timezone);
  // Index 1 is Read, as the preview list above shows. The row is changed directly, and the changed
  // flag marks it as edited, which is what lets the new text survive the real run.
  PTask edited = pTasks.getPotentialTask(*preview[1].uuidOrNone()).value();
  edited.content = "Read two chapters";
  edited.changed = true;
  pTasks.updatePTaskRow(edited);

  clock.clock().set(day(16, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(16, 9), settings)), 2);
  const auto real = data::GlobalOrdersDao(db).loadTasksOfDate(day(16), settings.timezone);
  ASSERT_EQ(real.size(), 2U);
  EXPECT_EQ(real[0].content(), "Stretch");
  EXPECT_EQ(real[1].content(), "Read two chapters");
  // The edited task keeps the place it had in the preview.
  EXPECT_EQ(real[1].seq(), preview[1].seq());
  EXPECT_TRUE(previewOf(day(16)).empty());
}

TEST_F(DayGenerationTest, ABadPatchRollsTheWholeDayBack) {
  // With an address other than the built-in one the request goes to the fixture's transport, which
  // answers from its queue.
  settings.serverUrl = "http://127.0.0.1:1";
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  // The answer arrives with status 200 and asks for a task, but its diff cannot be applied to the
  // plan's trigger. The run therefore fails only while the answer is being stored, and the checks
  // below make sure that no part of the day stays behind.
  network.answers.push_back(HttpResponse{
      200, R"([{"date":"2026-12-14T00:00:00+08:00","plan_states":[{"status":1,"need_del":null,)"
           R"("diff":{"trigger":["_","_"]},"code":0,"content":""}],"tables":null}])"});
  EXPECT_ANY_THROW(await(generator.generateTasksOfDate(day(14, 9), settings)));
  EXPECT_FALSE(generator.isDayGenerated(day(14)));
  EXPECT_TRUE(tasksOf(day(14)).empty());
  EXPECT_TRUE(data::PlanStateInDaysDao(db).getStatesOfDate(day(14)).states.empty());
  // A failing service leaves nothing either, and the next run can still generate the day.
  EXPECT_THROW(await(generator.generateTasksOfDate(day(14, 9), settings)), ApiFailure);
  settings.serverUrl = "builtin:";
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 1);
}

TEST_F(DayGenerationTest, AFailureBeforeTheRequestEndsTheRunAndTheNextCallRunsAgain) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  // Each failure comes with the function that undoes it, so the same steps can check first the
  // failing run and then that the same generator recovers.
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
  };
  const Case cases[] = {
      {"an unknown zone", [&] { settings.timezone = "Mars/Olympus_Mons"; },
       [&] { settings.timezone = "Asia/Shanghai"; }},
      {"a database error while the plans are read",
       [&] { db.execute("DROP TABLE plan_categories"); },
       [&] { db.executeUncached(data::PlanCategories().createStatement()); }},
  };
  int date = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.clock().set(day(date, 9));
    c.breakIt();
    Future<std::int64_t> generated;
    Future<std::int64_t> previewed;
    // The call itself must not throw, even though the failure happens before any request is sent:
    // the error has to come through the future, where the caller waits for it.
    ASSERT_NO_THROW(generated = generator.generateTasksOfDate(day(date, 9), settings, true));
    ASSERT_NO_THROW(previewed = generator.generatePotentialTasksOfDate(day(date + 1), settings));
    EXPECT_ANY_THROW(await(generated));
    EXPECT_ANY_THROW(await(previewed));
    EXPECT_FALSE(generator.isDayGenerated(day(date)));
    c.mendIt();
    EXPECT_EQ(await(generator.generateTasksOfDate(day(date, 9), settings, true)), 1);
    EXPECT_EQ(tasksOf(day(date)), std::vector<std::string>{"Stretch"});
    // Two days on, because a round also previews the day after its date: the cases use 14 with 15
    // and 16 with 17, so they share no day.
    date += 2;
  }
  EXPECT_TRUE(network.sent.empty());
}

// The service's deletions, patches and rotations land on the plans whether they were edited
// while the request was out (then they are read again) or not; an edit made meanwhile is kept.
class DayPlanChangesTest : public DayGenerationTest, public testing::WithParamInterface<bool> {};

TEST_P(DayPlanChangesTest, TheServicesChangesLandAndAnEditMeanwhileIsKept) {
  const bool editMeanwhile = GetParam();
  settings.serverUrl = "http://127.0.0.1:1";
  const std::string daily = R"({"pattern":"DateRP","every":"day"})";
  const UuidBytes gone = addPlan(plan(R"("Gone")", daily));
  const UuidBytes patched = addPlan(plan(R"("Patched")", daily));
  const UuidBytes rotating = addPlan(plan(R"(["one","two"])", daily, R"(,"index":1)"));
  const UuidBytes quiet = addPlan(plan(R"("Quiet")", daily));
  const std::string state = R"({"status":%s,"need_del":%s,"diff":%s,"code":0,"content":""})";
  const auto stateText = [&](const char* status, const char* needDel, const char* diff) {
    // Works on a copy of the template and fills its %s places from left to right, each time
    // replacing the first one left. A part must not contain %s itself, or the next part would land
    // inside it.
    std::string out = state;
    for (const char* part : {status, needDel, diff}) {
      out.replace(out.find("%s"), 2, part);
    }
    return out;
  };
  // One state per plan, in the order the plans were added: Gone is to be deleted, Patched gets a
  // new time, the rotating plan fires and Quiet stays as it is. Only the third has status 1, hence
  // the count of 1 below.
  network.answers.push_back(HttpResponse{
      200, R"([{"date":"2026-12-14T00:00:00+08:00","plan_states":[)" +
               stateText("0", "true", "null") + "," + stateText("0", "null", R"({"at":"07:30"})") +
               "," + stateText("1", "null", "null") + "," + stateText("0", "null", "null") +
               R"(],"tables":null}])"});
  data::PlanInfosDao plans(db);
  // The run has been started but not yet awaited, so an edit made here falls between the reading
  // of the plans and the storing of the answer.
  auto generated = generator.generateTasksOfDate(day(14, 9), settings);
  if (editMeanwhile) {
    Plan edited = plans.getPlanByUuid(rotating).value();
    edited.model.comment = "edited while the service answered";
    plans.updatePlan(edited);
  }
  EXPECT_EQ(await(generated), 1);
  EXPECT_EQ(tasksOf(day(14)), std::vector<std::string>{"one"});

  EXPECT_TRUE(plans.getPlanByUuid(gone)->deleted);
  EXPECT_EQ(plans.getPlanByUuid(patched)->model.at, "07:30");
  const Plan rotated = plans.getPlanByUuid(rotating).value();
  // The service's answer says nothing about the index; the step from 1 to 2 follows from the plan
  // having fired, and it must hold together with the edited comment.
  EXPECT_EQ(rotated.model.index, 2);
  EXPECT_EQ(rotated.model.comment, editMeanwhile ? "edited while the service answered" : "");
  const Plan untouched = plans.getPlanByUuid(quiet).value();
  EXPECT_FALSE(untouched.deleted);
  EXPECT_EQ(untouched.model.at, std::nullopt);
  EXPECT_EQ(data::PlanStateInDaysDao(db).getStatesOfDate(day(14)).states.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(EditedOrNot, DayPlanChangesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& testCase) {
                           return testCase.param ? "EditedMeanwhile" : "Untouched";
                         });

TEST_F(DayGenerationTest, RemindersAreSetForTimedOpenTasksAndTheirFailureKeepsTheDay) {
  addPlan(plan(R"("Remind me")", R"({"pattern":"DateRP","every":"day"})",
               R"(,"at":"10:00","style":{"reminder":true})"));
  addPlan(plan(R"("Banner")", R"({"pattern":"DateRP","every":"day"})",
               R"(,"at":"11:00","style":{"reminder":true,"show_in_banner":true})"));
  addPlan(plan(R"("Untimed")", R"({"pattern":"DateRP","every":"day"})",
               R"(,"style":{"reminder":true})"));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(14, 9), settings)), 3);
  // Banner has a time and asks for a reminder but is shown in the banner, and Untimed has no
  // moment to remind at, so a single request reaches the service.
  EXPECT_EQ(reminders.reminded, std::vector<std::string>{"Remind me"});
  const auto items = data::GlobalOrdersDao(db).loadTasksOfDate(day(14), settings.timezone);
  // The id the reminder service returned is stored with the task; the first request was given 1.
  EXPECT_EQ(items.front().notificationId(), 1);

  // From here on the service throws at every request. The day must still be kept with all three
  // tasks, since a reminder is an addition to a generated day and not a condition for it.
  reminders.fail = true;
  clock.clock().set(day(15, 9));
  EXPECT_EQ(await(generator.generateTasksOfDate(day(15, 9), settings)), 3);
  EXPECT_TRUE(generator.isDayGenerated(day(15)));
}

TEST_F(DayGenerationTest, WithoutANotificationServiceTheDayIsKeptAndTheMissingServiceLogged) {
  addPlan(plan(R"("Remind me")", R"({"pattern":"DateRP","every":"day"})",
               R"(,"at":"10:00","style":{"reminder":true})"));
  std::vector<std::string> errors;
  // The sink is in place before the generator is built, so an error logged at construction or
  // during the run is caught either way. Comparing the whole list also proves that the message
  // appears just once.
  const model::ScopedLogSink sink([&errors](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::error) {
      errors.emplace_back(message);
    }
  });
  DayGenerator withoutReminders{db, scheduler, network, nullptr};
  EXPECT_EQ(await(withoutReminders.generateTasksOfDate(day(14, 9), settings)), 1);
  EXPECT_TRUE(withoutReminders.isDayGenerated(day(14)));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "No notification service was given at start-up: generated tasks get no "
                        "reminders"});
}

TEST_F(DayGenerationTest, TheNotifierPublishesLoadingThenDoneOrTheErrorAndRemembersItsCount) {
  addPlan(plan(R"("Stretch")", R"({"pattern":"DateRP","every":"day"})"));
  // The settings come through a function, so the change of server address further down reaches
  // this notifier without building a new one.
  TodayTaskGenerateNotifier notifier(generator, [this] { return settings; });
  std::vector<std::string> seen;
  notifier.setListener([&](const TodayTaskGenerateNotifier::State& state) {
    seen.push_back(state.isLoading() ? "loading" : state.hasError() ? "error" : "done");
  });
  clock.clock().set(day(14, 5));
  // An unforced run at this hour returns 0, as the day-start test shows, so the count of 1 below
  // means that the gate does not hold this call back.
  notifier.ensureTasksGenerated(day(14, 5));
  scheduler.runPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"loading", "done"}));
  // Asking for another date gives nothing and leaves the remembered count in place. Asking for its
  // own date uses it up, so the second question about the 14th finds none.
  EXPECT_EQ(notifier.lastCountFor(day(15)), std::nullopt);
  EXPECT_EQ(notifier.lastCountFor(day(14)), 1);
  EXPECT_EQ(notifier.lastCountFor(day(14)), std::nullopt);

  notifier.ensurePTasksGenerated(day(17));
  scheduler.runPending();
  EXPECT_EQ(notifier.lastCountFor(day(17)), 1);

  // No response is queued, so the next run meets the refused connection, and the transport's own
  // words must survive into the text of the published error.
  settings.serverUrl = "http://127.0.0.1:1";
  notifier.ensureTasksGenerated(day(18));
  scheduler.runPending();
  EXPECT_EQ(seen.back(), "error");
  EXPECT_NE(notifier.state().errorText().find("Connection refused"), std::string::npos);
}

// Three generations in which only the child fires. The child forces its parent to output, but the
// parent was not due itself, so it passes nothing on to the grandparent.
TEST(ParentChildStates, ForcingAParentKeepsItsDeletionAndPatch) {
  Plan parent = Plan::create(PlanModel::create(Json("P")), UuidBytes::random());
  parent.model.trigger = {TriggerModel::dateRP(std::vector<std::string>{"Sun"})};
  Plan grand = Plan::create(PlanModel::create(Json("G")), UuidBytes::random());
  grand.model.trigger = parent.model.trigger;
  parent.link.parentId = grand.uuid;
  Plan child = Plan::create(PlanModel::create(Json("C")), UuidBytes::random());
  child.model.trigger = {TriggerModel::dateRP(std::vector<std::string>{"day"})};
  child.link.parentId = parent.uuid;
  // This state gives no task but carries a deletion and a patch; forcing the parent may change its
  // status and nothing else.
  PlanState silent = PlanState::beenHandledDefault();
  silent.needDel = true;
  silent.diff = JsonValue(Json{{"off", true}});
  PlanState fires = PlanState::beenHandledDefault();
  fires.status = PlanStatus::shouldOutput;
  // States are matched to plans by position, so both lists must keep the order grand, parent,
  // child.
  const auto states = applyParentChildStates({grand, parent, child},
                                             {PlanState::beenHandledDefault(), silent, fires});
  EXPECT_EQ(states[1].status, PlanStatus::shouldOutput);
  EXPECT_EQ(states[1].needDel, true);
  EXPECT_EQ(states[1].diff, silent.diff);
  // The forced parent does not in turn force its own parent.
  EXPECT_EQ(states[0].status, PlanStatus::beenHandled);
}

}  // namespace
}  // namespace qm::engine
