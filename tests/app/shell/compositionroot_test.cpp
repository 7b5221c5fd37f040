/*
 * Starts the whole program inside the test process, with fakes for the desktop's parts, and checks
 * what happens at start, what waits for the first frame and what the window says when a file
 * cannot be used. A test fills a Platform, moves it into a CompositionRoot, calls start once and
 * then lets showFirstFrame turn the event loop and the manual scheduler. The fakes count their
 * uses, which tells work held back from work done. The database opens at its first statement, so a
 * test can put plans into it between make and start. Tests that run several cases end one root
 * before the next is made.
 */
#include "app/main/compositionroot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "app/qt/qsettingspreferencesstore.h"
#include "app/shell/approot.h"
#include "app/shell/databaseproblemnotice.h"
#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "app/shell/preferencesproblemnotice.h"
#include "data/appdatabase.h"
#include "data/devicesdao.h"
#include "data/planinfosdao.h"
#include "engine/connectivity.h"
#include "engine/credentialstore.h"
#include "engine/databaseopening.h"
#include "engine/httptransport.h"
#include "engine/networkneed.h"
#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "engine/planeditcontroller.h"
#include "engine/providers.h"
#include "engine/remindersink.h"
#include "engine/syncproviders.h"
#include "engine/taskeditcontroller.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"
#include "pages/common/listheader.h"
#include "pages/common/listrow.h"
#include "pages/common/router.h"
#include "pages/day/mydaypage.h"
#include "pages/plans/planeditpage.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/taskdetailpage.h"
#include "pages/tasks/taskdetailspanel.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"
#include "services/loggerprovider.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/data/damagedfiles.h"
#include "tests/support/data/fulldiskvfs.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::app {
namespace {

// Throws in the call itself instead of giving a failed future, so a request cannot pass for an
// ordinary network failure.
class SilentNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("start-up sends no request");
  }
};

// Records the requests and refuses the connection, as the seeded servers on this machine do when
// nothing listens there.
class RefusingRecordedNetwork final : public engine::HttpTransport {
 public:
  // The scheduler is held by reference and has to outlive the transport, since the futures made
  // here are settled through it.
  explicit RefusingRecordedNetwork(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<engine::HttpResponse> send(const engine::HttpRequest& request) override {
    // Recorded before the refusal, so an attempt counts although nothing was reached.
    urls.push_back(request.url);
    return model::Future<engine::HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(engine::HttpTransportError(
                         engine::HttpTransportError::Kind::connection, "Connection refused")));
  }
  std::vector<std::string> urls;

 private:
  model::Scheduler& m_scheduler;
};

// A credential store that stays empty: writes and removals report success but keep nothing, so a
// later read still finds no value. Reads are counted when they are called, not when their future
// is delivered.
class EmptyCredentials final : public engine::CredentialStore {
 public:
  explicit EmptyCredentials(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<std::optional<std::string>> read(const std::string&) override {
    ++reads;
    return model::Future<std::optional<std::string>>::ready(m_scheduler, std::nullopt);
  }
  model::Future<std::monostate> write(const std::string&, const std::string&) override {
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }
  model::Future<std::monostate> remove(const std::string&) override {
    return model::Future<std::monostate>::ready(m_scheduler, {});
  }
  int reads = 0;

 private:
  model::Scheduler& m_scheduler;
};

// A connectivity watch that counts how often it is watched.
class WatchedConnectivity final : public engine::ConnectivitySource {
 public:
  model::Stream<std::vector<engine::ConnectivityResult>> changes() override {
    ++watches;
    // Nothing is ever added to the controller, so a watcher hears of no change. The tests look at
    // the number of watches alone.
    return m_changes.stream();
  }
  int watches = 0;

 private:
  model::StreamController<std::vector<engine::ConnectivityResult>> m_changes;
};

// The desktop's notifications, counting how often they are readied.
class CountingDesktop final : public engine::NotificationBackend {
 public:
  // Reports success, so the service above it counts as initialised after one call.
  bool initialize() override {
    ++initializations;
    return true;
  }
  void show(std::int64_t, const std::string&, const std::string&) override {}
  void close(std::int64_t) override {}
  int initializations = 0;
};

// The desktop's parts as fakes: the system zone and locale are what the test says, the
// database file is found only when the first statement needs it.
class CompositionRootTest : public testing::Test {
 protected:
  // Qt needs an application object before the first widget is made, and the root makes a window.
  CompositionRootTest() { test::widgetApplication(); }

  // Builds new parts at each call, but the functions in them capture the fixture and read its
  // members when they are called. A test can therefore change the zone, the store or the path
  // after this and still be heard. A root made from these parts must not outlive the fixture.
  Platform platform() {
    Platform p;
    p.scheduler = scheduler;
    // Hands out the fixture's one store and counts the requests, so a test can look into the same
    // store the program writes to.
    p.preferences = [this] {
      ++storeRequests;
      return store;
    };
    p.systemTimeZone = [this]() -> std::optional<std::string> {
      // Checked before the zone itself: with `zoneFails` set, the value of `systemZone` plays no
      // part.
      if (zoneFails) {
        throw std::runtime_error("no zone service");
      }
      return systemZone;
    };
    p.systemLocale = [this] { return systemLocale; };
    p.transport = std::make_shared<SilentNetwork>();
    // The path is asked for through a function, and the count shows when the program first wanted
    // the file.
    p.databaseFile = [this] {
      ++fileLookups;
      return databasePath;
    };
    p.clipboard = std::make_shared<test::FakeClipboard>();
    p.filePicker = [](QWidget&) { return std::make_unique<test::FakeFilePicker>(); };
    p.registerRoutes = &registerAppRoutes;
    return p;
  }

  CompositionRoot& make() {
    // The new root is built before the old one is destroyed by the assignment. A test that already
    // has a root resets it first, so that two never work on the same store and file.
    root = std::make_unique<CompositionRoot>(platform());
    return *root;
  }

  CompositionRoot& start() {
    make().start();
    return *root;
  }

  // The window's first frame and what runs after it: half a second of the event loop, and on a
  // busy machine longer, until `after` holds (at most five seconds).
  void showFirstFrame(const std::function<bool()>& after = {}) {
    // Work queued by the start runs before the timer begins, so a slow start does not eat into the
    // half second.
    scheduler->runPending();
    QElapsedTimer timer;
    timer.start();
    // If `after` holds at 100 ms the loop still goes on to 500; if it holds at 1200 ms the loop
    // ends then. The fixed half second lets a test show that something does not happen. Running
    // into the five seconds is no failure here: the function just returns, and the caller's own
    // check has to notice.
    while (timer.elapsed() < 500 || (after && !after() && timer.elapsed() < 5000)) {
      QApplication::processEvents();
      // Both queues are turned in the same loop, since an event of Qt can queue work on the
      // scheduler and that work can in turn post events.
      scheduler->runPending();
    }
  }

  std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
  std::optional<std::string> systemZone = "Asia/Shanghai";
  bool zoneFails = false;
  std::string systemLocale = "en-US";
  int storeRequests = 0;
  test::TempDir folder;
  int fileLookups = 0;
  // Built from `folder`, so it must be declared after it: members are initialised in the order of
  // their declaration.
  std::filesystem::path databasePath = folder.file("quillmor.db");
  // Declared last and so destroyed first, while the scheduler, the store and the folder it uses
  // are still there.
  std::unique_ptr<CompositionRoot> root;
};

TEST_F(CompositionRootTest, EveryProviderWithoutAValueOfItsOwnIsGivenOne) {
  state::ProviderContainer& container = start().container();
  // Pointers are compared here and in the next line: the provider and the repository must share
  // the platform's store, not hold equal ones.
  EXPECT_EQ(container.read(services::sharedPreferencesProvider), store);
  EXPECT_EQ(container.read(services::settingsRepositoryProvider)->store(), store);
  EXPECT_TRUE(static_cast<bool>(container.read(services::loggerProvider)));
  EXPECT_EQ(container.read(services::systemLocaleProvider), "en-US");
  EXPECT_NE(container.read(engine::httpTransportProvider), nullptr);
  // The database is a member of the root and the container only points to it, so the container's
  // pointer holds as long as the root does.
  EXPECT_EQ(container.read(engine::databaseProvider), &root->database());
  // Without the desktop's notifications there is no service: generated tasks schedule no
  // reminders.
  EXPECT_EQ(root->notifications(), nullptr);
  EXPECT_EQ(container.read(engine::reminderSchedulerProvider), nullptr);
  // One store for the whole start: the window's keeper asks the same access later.
  EXPECT_GE(storeRequests, 1);
}

TEST_F(CompositionRootTest, ADetectedZoneIsStoredWithTheWholeSettings) {
  const CompositionRoot& started = start();
  EXPECT_EQ(started.startSettings().timezone, "Asia/Shanghai");
  EXPECT_EQ(started.notificationTimeZone(), "Asia/Shanghai");
  EXPECT_EQ(store->value("settings_timezone"),
            test::MemoryPreferences::Value(std::string("Asia/Shanghai")));

  // Every key a save of these settings writes is there.
  auto expected = std::make_shared<test::MemoryPreferences>();
  // Saving the same settings into an empty store gives the list of keys to look for. A setting
  // added later is then covered without a change to this test.
  services::SettingsRepository(expected).save(started.startSettings());
  for (const auto& [key, value] : expected->values()) {
    EXPECT_EQ(store->value(key), value) << key;
  }
  EXPECT_EQ(started.container().read(services::settingsProvider).timezone, "Asia/Shanghai");
  // The zone is also put in place for the whole process, which date calculations read without
  // being handed the settings.
  EXPECT_EQ(model::localZone(), model::tryFindZone("Asia/Shanghai"));
}

TEST_F(CompositionRootTest, StartUpWritesReachTheDiskOnlyAfterTheFirstFrame) {
  start();
  EXPECT_TRUE(store->holdingWrites()) << "the zone is in the store's view, its file write waits";
  // Waits for the release itself and not for the window, as the release may come some turns of the
  // loop after the frame.
  showFirstFrame([this] { return !store->holdingWrites(); });
  EXPECT_FALSE(store->holdingWrites());
  // The loop runs on after the release, so a second one in that time would show up in the count.
  EXPECT_EQ(store->releaseCount(), 1);
}

TEST_F(CompositionRootTest, WritesHeldWhenTheProgramEndsBeforeTheFirstFrameAreKept) {
  start();
  // No frame was shown, so it is the end of the root that has to let the held writes go. Otherwise
  // the detected zone would be lost.
  root.reset();
  EXPECT_FALSE(store->holdingWrites());
}

TEST_F(CompositionRootTest, WithoutAUsableSystemZoneThisRunAloneUsesTheFallback) {
  struct Case {
    const char* name;
    std::optional<std::string> zone;
    bool fails;
  };
  const Case cases[] = {
      {"no answer", std::nullopt, false},
      {"empty answer", std::string(), false},
      {"unknown zone", std::string("Mars/Olympus"), false},
      {"the platform call fails", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old root goes before its store is replaced, so nothing it writes while ending can land
    // in the next case.
    root.reset();
    store = std::make_shared<test::MemoryPreferences>();
    systemZone = c.zone;
    zoneFails = c.fails;
    const CompositionRoot& started = start();
    // The fallback is in the start's settings, but not in the store or in the settings the program
    // works with. A later start can thus ask the system again instead of finding a guess stored as
    // the user's zone.
    EXPECT_EQ(started.startSettings().timezone, std::string(kFallbackTimeZone));
    EXPECT_EQ(started.notificationTimeZone(), "Pacific/Honolulu");
    EXPECT_FALSE(store->contains("settings_timezone"));
    EXPECT_EQ(started.container().read(services::settingsProvider).timezone, std::nullopt);
    // Two different defaults meet here: notifications use the fallback zone, Honolulu, while the
    // model's calendar counts in UTC.
    EXPECT_EQ(model::localZone(), model::utcZone());
  }
}

TEST_F(CompositionRootTest, AStoredZoneIsKeptAndNothingIsWritten) {
  store->setString("settings_timezone", "Europe/Berlin");
  // Taken after the test's own write, so the comparison at the end counts the program's writes
  // alone.
  const int writes = store->writeCount();
  const CompositionRoot& started = start();
  EXPECT_EQ(started.startSettings().timezone, "Europe/Berlin");
  EXPECT_EQ(started.notificationTimeZone(), "Europe/Berlin");
  EXPECT_EQ(store->writeCount(), writes);
}

TEST_F(CompositionRootTest, TheNotificationServiceIsMadeWithThisRunsZoneAndHandedDown) {
  // Makes the zone the fallback, a value that could not have come from the fixture's
  // "Asia/Shanghai". It shows that the service gets what start-up settled on.
  zoneFails = true;
  Platform p = platform();
  p.notifications = std::make_shared<CountingDesktop>();
  root = std::make_unique<CompositionRoot>(std::move(p));
  EXPECT_EQ(root->notifications(), nullptr) << "made at start, with the zone start-up finds";
  root->start();
  ASSERT_NE(root->notifications(), nullptr);
  EXPECT_EQ(root->notifications()->defaultTimezone(), "Pacific/Honolulu");
  // The provider must give the root's own service: a second one would schedule reminders the root
  // knows nothing of.
  EXPECT_EQ(root->container().read(engine::reminderSchedulerProvider).get(), root->notifications());
}

TEST_F(CompositionRootTest, TheNotificationsAreReadiedOnlyAfterTheFirstFrame) {
  auto desktop = std::make_shared<CountingDesktop>();
  Platform p = platform();
  p.notifications = desktop;
  root = std::make_unique<CompositionRoot>(std::move(p));
  root->start();
  // The scheduler alone is run here, without Qt's events, so no frame has been painted yet and the
  // desktop must still be untouched.
  scheduler->runPending();
  EXPECT_EQ(desktop->initializations, 0);
  EXPECT_FALSE(root->notifications()->initialized());
  showFirstFrame([&] { return desktop->initializations > 0; });
  // Exactly one, although the loop runs on after the condition holds.
  EXPECT_EQ(desktop->initializations, 1);
  EXPECT_TRUE(root->notifications()->initialized());
}

// Nothing is kept beside the roots: each hands down the database and the service it owns, a
// write through one is not in the other, and one ending leaves the other working.
TEST_F(CompositionRootTest, TwoRootsEachHandDownTheirOwnDatabaseAndService) {
  // Declared before the second root, which therefore ends first and still finds its folder while
  // closing the file.
  test::TempDir otherFolder;
  Platform firstParts = platform();
  firstParts.notifications = std::make_shared<CountingDesktop>();
  Platform secondParts = platform();
  secondParts.databaseFile = [&otherFolder] { return otherFolder.file("quillmor.db"); };
  secondParts.notifications = std::make_shared<CountingDesktop>();
  // Held by pointer, unlike the second, so that it can be ended in the middle of the test.
  auto first = std::make_unique<CompositionRoot>(std::move(firstParts));
  CompositionRoot second(std::move(secondParts));
  // The databases exist from construction on, before either root is started.
  ASSERT_NE(&first->database(), &second.database());
  first->start();
  second.start();
  EXPECT_EQ(first->container().read(engine::databaseProvider), &first->database());
  EXPECT_EQ(second.container().read(engine::databaseProvider), &second.database());
  ASSERT_NE(first->notifications(), nullptr);
  ASSERT_NE(second.notifications(), nullptr);
  EXPECT_NE(first->notifications(), second.notifications());
  EXPECT_EQ(second.container().read(engine::reminderSchedulerProvider).get(),
            second.notifications());

  model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(
      R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,)"
      R"("comment":""})")));
  data::PlanInfosDao(first->database()).insertPlan(plan);
  // The plan is counted in the first database and looked for in the second, so a connection shared
  // behind the two roots would be caught.
  EXPECT_EQ(data::PlanInfosDao(first->database()).getPlans().size(), 1U);
  EXPECT_TRUE(data::PlanInfosDao(second.database()).getPlans().empty());

  first.reset();
  // The first root is gone by now. This query would fail if ending it had closed something the
  // second still uses.
  EXPECT_TRUE(data::PlanInfosDao(second.database()).getPlans().empty());
  EXPECT_TRUE(std::filesystem::exists(otherFolder.file("quillmor.db")));
}

TEST_F(CompositionRootTest, NoDatabaseWorkBeforeTheFirstFrameAndTheMaintenanceAfterIt) {
  CompositionRoot& started = start();
  EXPECT_FALSE(started.window().isVisible());
  // The start must not even ask where the file is, since finding and opening it would delay the
  // window.
  EXPECT_EQ(fileLookups, 0);
  // Scheduled, but not yet run: the count of lookups above is still zero.
  EXPECT_TRUE(started.root().maintenanceScheduled());

  showFirstFrame([this] { return fileLookups >= 1; });
  EXPECT_TRUE(started.window().isVisible());
  EXPECT_EQ(started.window().size(), QSize(1150, 750));
  EXPECT_GE(fileLookups, 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("quillmor.db")));
}

TEST_F(CompositionRootTest, TheSyncClientStartsAfterTheFirstFrameAndARefusedRegistrationIsQuiet) {
  Platform given = platform();
  auto network = std::make_shared<RefusingRecordedNetwork>(*scheduler);
  auto credentials = std::make_shared<EmptyCredentials>(*scheduler);
  given.transport = network;
  given.credentials = credentials;
  root = std::make_unique<CompositionRoot>(std::move(given));
  root->start();
  // Asks with exists and not with read, so that the check does not itself call for the pipeline.
  EXPECT_FALSE(root->container().exists(engine::syncPipelineProvider));
  EXPECT_EQ(credentials->reads, 0);
  EXPECT_TRUE(network->urls.empty());

  showFirstFrame([&] { return !network->urls.empty(); });
  EXPECT_TRUE(root->container().exists(engine::syncPipelineProvider));
  // The seeded servers are on this machine: one registration attempt, refused.
  EXPECT_EQ(credentials->reads, 2);
  EXPECT_EQ(network->urls, (std::vector<std::string>{"http://localhost:25842/v1/clients"}));
  // The provider exists by now but gives null, since the refused registration left nothing to sync
  // with. The device's own row stays unset too.
  EXPECT_EQ(root->container().read(engine::syncPipelineProvider), nullptr);
  EXPECT_EQ(data::DevicesDao(root->database()).getSelf(), std::nullopt);
}

// The network support (HTTP, the credential store, the connectivity watch) is reached only by a
// profile that talks to a server: the seeded server rows count, rows emptied of their addresses
// do not.
TEST_F(CompositionRootTest, OnlyAProfileWithASyncAccountOrAnInferenceServerReachesTheNetwork) {
  // One profile: `prepare` changes the database or the settings before the program starts and may
  // be empty, and `reached` tells whether the network parts are to be used.
  struct Case {
    const char* profile;
    std::function<void(data::AppDatabase&, services::SettingsRepository&)> prepare;
    bool reached;
  };
  // An address emptied for the sync server alone is enough to keep the network parts away. A
  // registered client id does not bring them back while the addresses are empty.
  const std::vector<Case> cases{
      {"first start: the seeded server rows", {}, true},
      {"server rows without an address",
       [](data::AppDatabase& db, services::SettingsRepository&) {
         db.execute(
             "UPDATE devices SET uri = '' WHERE identity IN ('syncServer', 'accountServer')");
       },
       false},
      {"only the sync server without an address",
       [](data::AppDatabase& db, services::SettingsRepository&) {
         db.execute("UPDATE devices SET uri = '' WHERE identity = 'syncServer'");
       },
       false},
      {"a registered device without server addresses",
       [](data::AppDatabase& db, services::SettingsRepository&) {
         db.execute(
             "UPDATE devices SET uri = '' WHERE identity IN ('syncServer', 'accountServer')");
         data::DevicesDao(db).saveSelfClientId("client-7");
       },
       false},
      {"an inference server",
       [](data::AppDatabase&, services::SettingsRepository& settings) {
         // Loaded first and then saved with one change, so the other settings keep their values.
         model::SettingsModel changed = settings.load();
         changed.serverUrl = "http://127.0.0.1:8000";
         settings.save(changed);
       },
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    // A new file for each case. Counting up first makes `n` the number of roots started so far,
    // which the wait below relies on.
    databasePath = folder.file("profile" + std::to_string(++n) + ".db");
    store = std::make_shared<test::MemoryPreferences>();
    if (c.prepare) {
      // Lives in this block alone, so the file is closed again before the root opens it.
      data::AppDatabase prepared(databasePath, *scheduler);
      services::SettingsRepository settings(store);
      c.prepare(prepared, settings);
      // The opening waits for a statement, and the inference server's case runs none. This one
      // makes sure that the file with its seeded rows exists.
      prepared.execute("SELECT 1");
    }
    Platform given = platform();
    auto network = std::make_shared<RefusingRecordedNetwork>(*scheduler);
    auto credentials = std::make_shared<EmptyCredentials>(*scheduler);
    auto connectivity = std::make_shared<WatchedConnectivity>();
    given.transport = network;
    given.credentials = credentials;
    given.connectivity = connectivity;
    root = std::make_unique<CompositionRoot>(std::move(given));
    root->start();
    // The fixture's lookups are not set back between cases, so the third case waits for at least
    // three. A case that must not reach the network still gets the full half second in which a
    // stray read would be counted.
    showFirstFrame([&] { return fileLookups >= n && (!c.reached || credentials->reads > 0); });
    EXPECT_EQ(credentials->reads > 0, c.reached);
    // Watched once at most: the sync parts have to share one watch of the connectivity.
    EXPECT_EQ(connectivity->watches, c.reached ? 1 : 0);
    EXPECT_EQ(root->container().exists(engine::syncPipelineProvider), c.reached);
    if (!c.reached) {
      EXPECT_TRUE(network->urls.empty());
    }
    // Ends the root before the next turn of the loop replaces the store and the path it works
    // with.
    root.reset();
  }
}

// The registration attempt of a device not yet registered, with its sync server on this machine:
// asked of the platform before anything is loaded, and only a server that listens is sent the
// chain's request. A registered device always starts its chain.
TEST_F(CompositionRootTest,
       AnUnregisteredDeviceReachesTheNetworkOnlyWhenItsLocalSyncServerListens) {
  // `registered` stores a client id beforehand, `listening` is what the platform answers about the
  // port, and `reached` is the expected outcome.
  struct Case {
    const char* profile;
    bool registered;
    bool listening;
    bool reached;
  };
  // The third row is the one that keeps the question from deciding for everybody: a registered
  // device starts its chain although nothing listens.
  const std::vector<Case> cases{
      {"nothing listens at the seeded sync server", false, false, false},
      {"the seeded sync server listens", false, true, true},
      {"a registered device, nothing listening", true, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    databasePath = folder.file("listening" + std::to_string(++n) + ".db");
    store = std::make_shared<test::MemoryPreferences>();
    if (c.registered) {
      data::AppDatabase prepared(databasePath, *scheduler);
      // A stored client id of its own is what makes the device count as registered. The database
      // is closed at the end of the block, before the root opens it.
      data::DevicesDao(prepared).saveSelfClientId("client-7");
    }
    Platform given = platform();
    auto network = std::make_shared<RefusingRecordedNetwork>(*scheduler);
    auto credentials = std::make_shared<EmptyCredentials>(*scheduler);
    std::vector<engine::LoopbackEndpoint> asked;
    given.transport = network;
    given.credentials = credentials;
    given.loopbackListening = [&](const engine::LoopbackEndpoint& endpoint) {
      // Kept in order, so the test can check both what was asked and how often.
      asked.push_back(endpoint);
      return c.listening;
    };
    root = std::make_unique<CompositionRoot>(std::move(given));
    root->start();
    // The lookups add up over the cases as in the test above, so the nth case waits for at least n
    // of them.
    showFirstFrame([&] { return fileLookups >= n && (!c.reached || credentials->reads > 0); });
    EXPECT_EQ(credentials->reads > 0, c.reached);
    EXPECT_EQ(root->container().exists(engine::syncPipelineProvider), c.reached);
    // One question, with the host and port of the seeded server's address, "localhost" and 25842.
    // A registered device asks none, since the answer would not change what it does.
    const std::vector<engine::LoopbackEndpoint> expectedAsks =
        c.registered ? std::vector<engine::LoopbackEndpoint>{}
                     : std::vector<engine::LoopbackEndpoint>{{"localhost", 25842}};
    EXPECT_EQ(asked, expectedAsks);
    // What a registered device sends once its chain runs is not settled here, so its requests are
    // left unchecked.
    if (!c.registered) {
      const std::vector<std::string> expectedUrls =
          c.reached ? std::vector<std::string>{"http://localhost:25842/v1/clients"}
                    : std::vector<std::string>{};
      EXPECT_EQ(network->urls, expectedUrls);
      EXPECT_EQ(data::DevicesDao(root->database()).getSelf(), std::nullopt);
    }
    // The platform's function refers to `asked` and `c`, which end with this turn of the loop, so
    // the root that can call it has to go first.
    root.reset();
  }
}

TEST_F(CompositionRootTest, TheWindowOpensOnTheRoutedApplicationInTheSettingsLanguage) {
  // Stored before the start, while the system's locale stays "en-US": Chinese texts can then come
  // only from the settings.
  store->setString("settings_locale", "zh");
  CompositionRoot& started = start();
  EXPECT_EQ(started.window().windowTitle(), QString::fromUtf8("墨桐日笺"));
  EXPECT_EQ(started.router().location(), "/");
  // "/" is the day page, its header in the settings' language.
  QWidget* page = started.window().pages()->currentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("myDayPage"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("myDayTitle"))->text(),
            QString::fromUtf8("我的一天"));
  // The window follows the router: the push alone puts the new page on top, with no call to the
  // window.
  started.router().push("/settings/license");
  EXPECT_EQ(started.window().pages()->currentPage()->objectName(), QStringLiteral("licensesPage"));
}

TEST_F(CompositionRootTest, AStoredLocaleAndZoneTheProgramCannotUseStartMyDayWithTheDefaults) {
  // Both values are ones a start could read but not use. They have to be dropped one by one,
  // without taking the other settings with them.
  store->setString("settings_locale", "C");
  store->setString("settings_timezone", "No/Such_Zone");
  CompositionRoot& started = start();
  showFirstFrame();
  // The empty locale means the system's language, which is why the title below is the English "My
  // Day".
  EXPECT_EQ(started.startSettings().locale, "");
  EXPECT_EQ(started.startSettings().timezone, "Asia/Shanghai")
      << "the system's, as on a first start";
  // The names of days and months are built from the locale, and a tag they do not accept would
  // make this read throw.
  EXPECT_NO_THROW(started.container().read(services::dateLocaleNamesProvider));
  QWidget* page = started.window().pages()->currentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("myDayPage"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("myDayTitle"))->text(),
            QStringLiteral("My Day"));
  EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("myDayBody")), nullptr);
}

// ---- A preferences file that cannot be opened ---------------------------------------------

TEST_F(CompositionRootTest, APreferencesFileThatCannotBeOpenedIsNamedInTheWindowAndLeftAsItIs) {
  // `make` puts the obstacle in place and returns the path to use as the preferences file. `words`
  // is part of the explanation expected for it.
  struct Case {
    const char* name;
    std::function<QString(const QString& file)> make;
    model::PreferencesFileProblem kind;
    const char* words;
  };
  const Case cases[] = {
      {"a folder in its place",
       [](const QString& file) {
         // The folders are made up to and including the file's own name, so the path exists but is
         // a folder.
         std::filesystem::create_directories(file.toStdString());
         return file;
       },
       model::PreferencesFileProblem::notAFile, "A folder or something else that is not a file"},
      {"a file where its folder should be",
       [](const QString& file) {
         // Writes a file named "config" where the folder would have to be, so the folder for the
         // preferences cannot be made.
         test::writeBytes(std::filesystem::path(file.toStdString()).parent_path(), "in the way");
         return file;
       },
       model::PreferencesFileProblem::cannotCreate, "The preferences file cannot be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root.reset();
    test::TempDir home;
    const QString file =
        c.make(QString::fromStdString((home.path() / "config" / "preferences.ini").string()));
    // Taken after the obstacle is made, so a difference at the end is the program's doing.
    const auto before = test::folderSnapshot(home.path());
    Platform p = platform();
    // The real store on a real path: the refusal has to come from the file system and not from a
    // fake.
    p.preferences = [file] { return std::make_shared<QSettingsPreferencesStore>(file); };
    root = std::make_unique<CompositionRoot>(std::move(p));
    // The start reports this problem in the window and returns normally. An access that gives no
    // store at all makes it throw instead, as a later test shows.
    ASSERT_NO_THROW(root->start());
    showFirstFrame([this] { return root->window().isVisible(); });
    PreferencesProblemNotice* notice = root->window().preferencesProblem();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->problem().kind, c.kind);
    // Gives an empty text when the label is not there, so a renamed label fails a check below
    // instead of crashing the test.
    const auto textOf = [notice](const char* name) {
      const auto* label = notice->findChild<QLabel*>(QString::fromLatin1(name));
      return label ? label->text() : QString();
    };
    EXPECT_EQ(textOf("preferencesProblemTitle"),
              QStringLiteral("The preferences file cannot be opened"));
    EXPECT_EQ(textOf("preferencesProblemFile"), file);
    EXPECT_TRUE(textOf("preferencesProblemText").contains(QString::fromUtf8(c.words)))
        << textOf("preferencesProblemText").toStdString();
    EXPECT_FALSE(textOf("preferencesProblemNextStep").isEmpty());
    // The page stack is not even made in this state. With a refused database it exists and is
    // hidden.
    EXPECT_EQ(root->window().pages(), nullptr) << "nothing of the program started";
    EXPECT_EQ(fileLookups, 0) << "the database was never looked for";
    // Ended before the last look at the folder, so a write made while shutting down would be
    // caught as well.
    root.reset();
    EXPECT_EQ(test::folderSnapshot(home.path()), before) << "nothing was written over it";
  }
}

// A first start reads its settings from a preferences file that is not there yet and makes
// nothing before the first frame; the zone it detected then reaches a new file, which the next
// start reads.
TEST_F(CompositionRootTest, AFirstStartMakesThePreferencesFileOnlyAfterTheFirstFrame) {
  test::TempDir home;
  const std::filesystem::path file = home.path() / "config" / "Quillmor" / "preferences.ini";
  // Ends the running program and starts it anew on the same file, as a user would. The old root is
  // reset first, so what it still held has been dealt with before the file is opened again.
  const auto startOver = [&] {
    root.reset();
    Platform p = platform();
    // A holder shared by the copies of the access function. Without it a copy could open a store
    // of its own, and the writes held in one would be unknown to the other. A new holder at each
    // start makes the store read the file afresh.
    auto opened = std::make_shared<std::shared_ptr<services::PreferencesStore>>();
    p.preferences = [opened, file] {
      if (!*opened) {
        *opened = std::make_shared<QSettingsPreferencesStore>(QString::fromStdString(file));
      }
      return *opened;
    };
    root = std::make_unique<CompositionRoot>(std::move(p));
    root->start();
  };

  startOver();
  EXPECT_EQ(root->startSettings().timezone, "Asia/Shanghai");
  EXPECT_TRUE(test::folderSnapshot(home.path()).empty()) << "no file and no folder yet";
  showFirstFrame([&] { return std::filesystem::exists(file); });
  ASSERT_TRUE(std::filesystem::exists(file));
  // The mask leaves the nine permission bits, and they must be exactly 0600: read (0400) and write
  // (0200) for the owner and nothing for others.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The next start finds the zone stored, whatever the system says now.
  systemZone = "Europe/Berlin";
  startOver();
  EXPECT_EQ(root->startSettings().timezone, "Asia/Shanghai");
}

// What a write killed before its rename left beside the preferences file goes at the next start,
// after its first frame; what it held never becomes the settings.
TEST_F(CompositionRootTest, AnInterruptedPreferencesWritesLeftoverGoesAfterTheFirstFrame) {
  test::TempDir home;
  const std::filesystem::path file = home.path() / "Quillmor" / "preferences.ini";
  std::filesystem::create_directories(file.parent_path());
  test::writeBytes(file, "[General]\nsettings_timezone=Asia/Shanghai\n");
  // The file's name with a dot and six characters added, "preferences.ini.k1lL3d", in the same
  // folder. The clean-up has to recognise it by that pattern.
  const std::filesystem::path leftover = file.string() + ".k1lL3d";
  // Holds a zone other than the real file's, so reading the wrong file or renaming this one into
  // place would show.
  test::writeBytes(leftover, "[General]\nsettings_timezone=Europe/Berlin\n");
  Platform p = platform();
  auto opened = std::make_shared<std::shared_ptr<services::PreferencesStore>>();
  p.preferences = [opened, file] {
    if (!*opened) {
      *opened = std::make_shared<QSettingsPreferencesStore>(QString::fromStdString(file));
    }
    return *opened;
  };
  root = std::make_unique<CompositionRoot>(std::move(p));
  root->start();
  // The clean-up belongs to the work held until after the frame, like the writes.
  EXPECT_TRUE(std::filesystem::exists(leftover)) << "nothing is removed before the first frame";
  showFirstFrame([&] { return !std::filesystem::exists(leftover); });
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // Removing the leftover must not touch the file beside it, whose name it begins with.
  EXPECT_NE(test::readBytes(file).find("settings_timezone=Asia/Shanghai\n"), std::string::npos);
}

TEST_F(CompositionRootTest, AnUnreadablePreferencesFileShowsTheNoticeInTheSystemsLanguage) {
  // With no readable settings there is no stored language, so the notice has to take the system's.
  systemLocale = "zh-CN";
  Platform p = platform();
  // Throws when the store is asked for, before a setting could be read. A thrown error stands in
  // for permissions, which do not stop tests run as root.
  p.preferences = []() -> std::shared_ptr<services::PreferencesStore> {
    throw model::PreferencesFileError(model::PreferencesFileProblem::unreadable,
                                      "/home/me/.config/Quillmor/preferences.ini",
                                      "Permission denied", "Could not read the preferences file");
  };
  root = std::make_unique<CompositionRoot>(std::move(p));
  ASSERT_NO_THROW(root->start());
  // Looked up right after the start, without a frame: the notice is part of the window from the
  // beginning.
  PreferencesProblemNotice* notice = root->window().preferencesProblem();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(root->window().windowTitle(), QString::fromUtf8("墨桐日笺"));
  const auto* text = notice->findChild<QLabel*>(QStringLiteral("preferencesProblemText"));
  ASSERT_NE(text, nullptr);
  // The system's own message is put in as it came, untranslated, inside the Chinese sentence.
  EXPECT_EQ(text->text(), QString::fromUtf8("无法读取设置文件（Permission denied）。"));
  const auto* next = notice->findChild<QLabel*>(QStringLiteral("preferencesProblemNextStep"));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->text().contains(QString::fromUtf8("请允许读写该文件")))
      << next->text().toStdString();
  showFirstFrame();
  // Even after the first frame nothing asks for the database, since the program behind the notice
  // was not started.
  EXPECT_EQ(fileLookups, 0);
}

TEST(DesktopPlatform, EveryCopyOfThePreferencesAccessGivesTheOneStore) {
  test::widgetApplication();
  test::TempDir home;
  // Sends the desktop's lookup of the configuration folder to the temporary one, so the real
  // preferences of whoever runs the tests stay out of it.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path().string()));
  const Platform desktop = desktopPlatform();
  // Copied before the first call. If the function kept the opened store inside itself, this copy
  // and the one it came from would each open their own.
  const StoreAccess copy = desktop.preferences;
  const auto first = copy();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(desktop.preferences(), first);
  EXPECT_EQ(StoreAccess(desktop.preferences)(), first);
  // The environment belongs to the process, so later tests would otherwise look into a folder that
  // is already deleted.
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(DesktopPlatform, TheUserDirsNameTheDatabasesAndTheExportsFolders) {
  test::widgetApplication();
  test::TempDir home;
  // Names unlike the usual Documents and Downloads, so a default folder cannot pass for the
  // configured one. The two folders are not created: the answer must come from the file's text.
  const std::filesystem::path documents = home.path() / "Papers";
  const std::filesystem::path downloads = home.path() / "Fetched";
  std::filesystem::create_directories(home.path() / "config");
  // The stream is a temporary: it ends with the statement, and the text is on disk before the
  // platform reads it.
  std::ofstream(home.path() / "config" / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\nXDG_DOWNLOAD_DIR=\""
      << downloads.string() << "\"\n";
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
  const Platform desktop = desktopPlatform();
  EXPECT_EQ(desktop.databaseFile(), documents / "quillmor.db");
  // The function may be empty in a Platform, so it is tested before it is called.
  ASSERT_TRUE(desktop.downloadsFolder);
  EXPECT_EQ(desktop.downloadsFolder(), downloads);
  qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(CompositionRootTest, MyDayGeneratesTodayFromTheStoredPlansAndListsItsTasksInOrder) {
  // Monday 14 December 2026, noon in Shanghai, the zone the system names.
  test::ScopedManualClock clock(model::DateTime::utc(2026, 12, 14, 4));
  // The plans are inserted before the start. This first statement opens the database ahead of the
  // window.
  data::PlanInfosDao plans(make().database());
  const auto dailyPlan = [&plans](const std::string& description, const std::string& extra,
                                  std::int64_t seq) {
    // The JSON is put together as text. `extra` goes in behind the last field and so brings its
    // own leading comma, as in ,"at":"08:30". The description is not escaped and must hold no
    // quotes.
    model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(
        R"({"desc":")" + description +
        R"(","trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,"comment":"")" +
        extra + "}")));
    // Set by hand, at 1000, 2000 and 3000, so the expected order does not depend on how fast the
    // plans were made.
    plan.seq = seq;
    plans.insertPlan(plan);
  };
  dailyPlan("Stretch", R"(,"at":"08:30")", 1000);
  dailyPlan("Read a chapter", "", 2000);
  dailyPlan("Weekly review", "", 3000);

  CompositionRoot& started = *root;
  started.start();
  // Asks for the current page at each call, since the page may change meanwhile. It gives null
  // when something other than the day is on top.
  const auto myDay = [&started] {
    return qobject_cast<pages::MyDayPage*>(started.window().pages()->currentPage());
  };
  // The page appears before its tasks do, so the wait goes on until the list has loaded.
  showFirstFrame([&myDay] { return myDay() && !myDay()->list()->isLoading(); });
  pages::MyDayPage* page = myDay();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->list()->isLoading());
  std::vector<std::string> shown;
  std::vector<std::string> starts;
  for (const model::TaskWrapper& item : page->list()->model()->layout().listItems) {
    shown.push_back(item.content());
    // A task without a time gives an empty text, which keeps the two lists the same length.
    starts.push_back(item.startTime() ? model::formatHm(*item.startTime()) : "");
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Stretch", "Read a chapter", "Weekly review"}));
  EXPECT_EQ(starts.front(), "08:30");
  // The day is marked generated: a second look generates nothing more.
  EXPECT_EQ(page->list()->footer()->generationLine(), engine::GenerationLine::none);
  EXPECT_EQ(page->dayLine()->text(), QStringLiteral("Monday, December 14"));

  // A row opens its task's page over the day, and the back key returns to the day.
  const int row =
      page->list()->model()->rowOfItem(page->list()->model()->layout().listItems[0].uuid());
  // The position among the tasks need not be the row in the view, so the row was looked up by the
  // task's id.
  page->list()->open(row);
  QCoreApplication::processEvents();
  auto* detail = qobject_cast<pages::TaskDetailPage*>(started.window().pages()->currentPage());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->controller().content(), "Stretch");
  // Sent to the window and not to a widget of the page, so the window's own shortcut for going
  // back has to take it.
  QTest::keyClick(&started.window(), Qt::Key_Left, Qt::AltModifier);
  QCoreApplication::processEvents();
  // The same object as before: the day stayed alive under the task's page and was not built again.
  EXPECT_EQ(started.window().pages()->currentPage(), page);
}

TEST_F(CompositionRootTest, ATasksPlanRowOpensThePlanEditorAndTheBackKeyReturnsToTheTask) {
  test::ScopedManualClock clock(model::DateTime::utc(2026, 12, 14, 4));
  model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(
      R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,)"
      R"("comment":""})")));
  CompositionRoot& started = make();
  // Keeps the id the database gave the plan, to recognise it in the editor later.
  const model::UuidBytes uuid = data::PlanInfosDao(started.database()).insertPlan(plan);
  started.start();
  const auto current = [&started] { return started.window().pages()->currentPage(); };
  const auto myDay = [&current] { return qobject_cast<pages::MyDayPage*>(current()); };
  showFirstFrame([&myDay] { return myDay() && !myDay()->list()->isLoading(); });
  pages::MyDayPage* page = myDay();
  ASSERT_NE(page, nullptr);
  // Asserted, since the next statement takes the first item and would read past the end of an
  // empty list.
  ASSERT_EQ(page->list()->model()->layout().listItems.size(), 1u);
  page->list()->open(
      page->list()->model()->rowOfItem(page->list()->model()->layout().listItems[0].uuid()));
  QCoreApplication::processEvents();
  auto* task = qobject_cast<pages::TaskDetailPage*>(current());
  ASSERT_NE(task, nullptr);

  // Activates the row as a click or the Enter key would, and the route to the editor is left to
  // the program.
  task->detailsPanel()->planRow()->activate();
  QCoreApplication::processEvents();
  auto* editor = qobject_cast<pages::PlanEditPage*>(current());
  ASSERT_NE(editor, nullptr);
  // The id shows that it is the task's own plan that was opened, and the text that its content was
  // loaded into the form.
  EXPECT_EQ(editor->controller().plan().uuid, uuid);
  EXPECT_EQ(editor->controller().value().behavior(), "Stretch");
  QTest::keyClick(&started.window(), Qt::Key_Left, Qt::AltModifier);
  QCoreApplication::processEvents();
  // Back goes up one page, to the task, and not straight to the day.
  EXPECT_EQ(current(), task);
}

TEST_F(CompositionRootTest, ATaskOpensWithTheKeyboardInItsContentAndSpaceStaysThere) {
  test::ScopedManualClock clock(model::DateTime::utc(2026, 12, 14, 4));
  model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(
      R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,)"
      R"("comment":""})")));
  CompositionRoot& started = make();
  data::PlanInfosDao(started.database()).insertPlan(plan);
  started.start();
  const auto current = [&started] { return started.window().pages()->currentPage(); };
  const auto myDay = [&current] { return qobject_cast<pages::MyDayPage*>(current()); };
  showFirstFrame([&myDay] { return myDay() && !myDay()->list()->isLoading(); });
  started.window().activateWindow();
  // Qt gives no focus widget while no window of the program is active, so the checks of the focus
  // below would be meaningless without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&started.window()));
  pages::MyDayPage* page = myDay();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->list()->model()->layout().listItems.size(), 1u);
  page->list()->open(
      page->list()->model()->rowOfItem(page->list()->model()->layout().listItems[0].uuid()));
  QCoreApplication::processEvents();
  auto* task = qobject_cast<pages::TaskDetailPage*>(current());
  ASSERT_NE(task, nullptr);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  // The focus must be inside the new page. Left on the list beneath, the keys would go to a page
  // that is no longer shown.
  ASSERT_TRUE(task->isAncestorOf(focused));
  // Puts the cursor behind "Stretch", wherever it stood, so the typed text has one possible
  // result.
  QTest::keyClick(focused, Qt::Key_End);
  QTest::keyClicks(focused, QStringLiteral(" well"));
  // The focus is asked for again: if typing had moved it to a button, Space would press that
  // button and leave the page.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_EQ(current(), task) << "Space went into the content, not to Back";
  // "Stretch", then " well", then the space of the last key: the space at the end is part of the
  // check.
  EXPECT_EQ(task->controller().content(), "Stretch well ");
}

TEST_F(CompositionRootTest, StartsOnceAndNeedsEveryPart) {
  start();
  // A second start is a mistake of the caller and is refused, since the window and the providers
  // are already in place.
  EXPECT_THROW(root->start(), std::logic_error);
  Platform lacking = platform();
  lacking.transport = nullptr;
  // A part that is lacking is reported by the constructor, before a window exists or a file is
  // touched.
  EXPECT_THROW(CompositionRoot{std::move(lacking)}, std::invalid_argument);
}

TEST_F(CompositionRootTest, APreferencesStoreThatCannotBeOpenedStopsTheStart) {
  Platform p = platform();
  // An access that gives null says nothing about a file, so there is nothing to show in a notice
  // and the start fails with an exception.
  p.preferences = [] { return std::shared_ptr<services::PreferencesStore>(); };
  CompositionRoot failing(std::move(p));
  EXPECT_THROW(failing.start(), std::runtime_error);
}

// ---- A database file that must not be used ----------------------------------------------

// What the window says of each damaged file, beside its name and that it was left untouched.
std::string expectedProblemWords(data::DatabaseFileProblem problem) {
  // Lists the kinds without a default branch, so a compiler that warns about switches can point
  // out a kind added later.
  switch (problem) {
    case data::DatabaseFileProblem::notADatabase:
      return "This file is not a Quillmor data file: it is not a database.";
    case data::DatabaseFileProblem::truncated:
      return "This file is incomplete: it was cut short";
    case data::DatabaseFileProblem::damaged:
      return "This file is damaged: parts of it cannot be read.";
    // The two version numbers are part of the expected text and have to follow the program's data
    // version and that of the test file.
    case data::DatabaseFileProblem::newerVersion:
      return "was saved by a newer version of Quillmor (data version 80; this version reads up "
             "to 72).";
    case data::DatabaseFileProblem::notWritable:
      return "you have no permission to write to it or to its folder";
    case data::DatabaseFileProblem::unreadable:
      return "could not be read";
    case data::DatabaseFileProblem::readDenied:
      return "you have no permission to read it";
    case data::DatabaseFileProblem::diskFull:
      return "The disk that holds this file is full";
    case data::DatabaseFileProblem::noFolder:
      return "The folder for this file cannot be made";
  }
  return {};
}

// Adds the wait for the notice to the start-up fixture. Both kinds of test use it: those run with
// a damaged file as parameter, and plain ones, which have no parameter and so must not call
// GetParam.
class DamagedDatabaseStartTest : public CompositionRootTest,
                                 public testing::WithParamInterface<test::DamagedFile> {
 protected:
  // Starts the program and waits for the notice that its first statement leads to; `prepare`
  // gets the root's database before the start.
  DatabaseProblemNotice* startToNotice(
      const std::function<void(data::AppDatabase&)>& prepare = {}) {
    // The root is made and started in two steps, so `prepare` can reach the database while it is
    // still closed.
    make();
    if (prepare) {
      prepare(root->database());
    }
    root->start();
    // The refusal comes with the first statement, after the frame, and not from start. If no
    // notice comes, null is returned, and callers assert on it before using it.
    showFirstFrame([this] { return root->window().databaseProblem() != nullptr; });
    return root->window().databaseProblem();
  }

  static QString textOf(const QWidget* notice, const char* name) {
    // A label that is not found gives an empty text, so the comparison fails with a message.
    const auto* label = notice->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }
};

TEST_P(DamagedDatabaseStartTest, TheWindowSaysWhatIsWrongInPlainWordsAndTheFileIsLeftAsItWas) {
  const test::DamagedFile& damaged = GetParam();
  const auto file = folder.file("quillmor.db");
  damaged.make(file);
  // The snapshot covers the folder and not just the file, so a new file left beside it counts as a
  // change too.
  const auto before = test::folderSnapshot(folder.path());

  DatabaseProblemNotice* notice = startToNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  // The page stack was made before the damage was found, so here it is hidden behind the notice
  // instead of not existing.
  EXPECT_FALSE(root->window().pages()->isVisible());
  EXPECT_EQ(textOf(notice, "databaseProblemTitle"),
            QStringLiteral("The data file cannot be opened"));
  // The full path is shown, so the user can find the file.
  EXPECT_EQ(textOf(notice, "databaseProblemFile"), QString::fromStdString(file.string()));
  const QString problem = textOf(notice, "databaseProblemText");
  EXPECT_TRUE(problem.contains(QString::fromStdString(expectedProblemWords(damaged.problem))))
      << problem.toStdString();
  EXPECT_EQ(textOf(notice, "databaseProblemUntouched"),
            QStringLiteral(
                "Quillmor has left the file untouched and has not made a new one in its place."));
  EXPECT_FALSE(textOf(notice, "databaseProblemNextStep").isEmpty());
  // Nothing leads away from the notice to a page that would fail.
  root->window().openMenu();
  EXPECT_FALSE(root->window().isMenuOpen());

  // The start-up clean-ups and the sync chain never ran; the file is as it was.
  showFirstFrame();
  EXPECT_FALSE(root->container().exists(engine::syncPipelineProvider));
  EXPECT_EQ(test::folderSnapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDatabaseStartTest, testing::ValuesIn(test::damagedFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The tests run as root, whom permission bits do not stop: the opening's own check of write
// access is what says no here (tests/data/databasefile_test.cpp runs it, and SQLite's own
// refusal, with real permissions as an unprivileged user).
TEST_F(DamagedDatabaseStartTest, AFileOrFolderWithoutWriteAccessIsNamedInTheActiveLanguage) {
  struct Case {
    const char* name;
    const char* locale;
    // Tells which of the two the check below refuses: the folder when true, the file when false.
    bool folderRefused;
    const char* words;
  };
  const Case cases[] = {
      {"a read-only file, in English", "en", false,
       "Quillmor cannot save to this file: you have no permission to write to it or to its "
       "folder."},
      {"a read-only folder, in Chinese", "zh", true, "你没有写入该文件或其所在文件夹的权限"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root.reset();
    test::TempDir dir;
    const auto file = dir.file("quillmor.db");
    // A complete, readable database, so the refusal can have no cause but the write access.
    test::writeStoredDatabase(file);
    const auto before = test::folderSnapshot(dir.path());
    databasePath = file;
    store = std::make_shared<test::MemoryPreferences>();
    store->setString("settings_locale", c.locale);
    DatabaseProblemNotice* notice = startToNotice([&](data::AppDatabase& database) {
      // The function returns true for a path that may be written. It refuses exactly one, so the
      // other of the two passes and the notice must come from the one under test.
      database.setWriteAccessCheck([&](const std::filesystem::path& path) {
        return c.folderRefused ? path != dir.path() : path != file;
      });
    });
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->refusal().kind, engine::DatabaseRefusalKind::notWritable);
    const QString problem = textOf(notice, "databaseProblemText");
    EXPECT_TRUE(problem.contains(QString::fromUtf8(c.words))) << problem.toStdString();
    EXPECT_EQ(textOf(notice, "databaseProblemFile"), QString::fromStdString(file.string()));
    // The English wording of these two labels is covered by the test of the damaged files, so the
    // Chinese alone is checked here.
    if (std::string(c.locale) == "zh") {
      EXPECT_EQ(textOf(notice, "databaseProblemTitle"), QString::fromUtf8("无法打开数据文件"));
      EXPECT_EQ(textOf(notice, "databaseProblemUntouched"),
                QString::fromUtf8("墨桐日笺没有改动这个文件，也没有在原处新建文件。"));
    }
    EXPECT_EQ(test::folderSnapshot(dir.path()), before);
    // The database's check refers to `c`, `dir` and `file`, which end with this turn of the loop,
    // so the root is ended while they still exist.
    root.reset();
  }
}

TEST_F(DamagedDatabaseStartTest,
       ADatabaseDamagedInItsMiddleShowsTheNoticeAfterTheFirstFailingQuery) {
  const auto file = folder.file("quillmor.db");
  test::damageTheMiddle(file);
  const std::string stored = test::readBytes(file);
  {
    // A copy opens: the opening does not refuse it, a later query finds the damage.
    test::TempDir elsewhere;
    // The copy is opened instead of the file itself, whose bytes are compared at the end and
    // should meet the program untouched.
    std::filesystem::copy_file(file, elsewhere.file("copy.db"));
    data::AppDatabase copy(elsewhere.file("copy.db"), *scheduler);
    ASSERT_NO_THROW(copy.open());
  }
  start();
  showFirstFrame([this] { return root->root().maintenanceScheduled(); });
  // The start may have read the damaged rows already, in which case the database is no longer open
  // and the notice is on its way. If not, this query is the one that finds them.
  if (root->database().state() == data::Database::State::open) {
    // What a list of the categories reads, when nothing at the start has read those rows.
    EXPECT_THROW(root->database().query("SELECT desc FROM plan_categories ORDER BY seq"),
                 data::DatabaseException);
  }
  showFirstFrame([this] { return root->window().databaseProblem() != nullptr; });
  DatabaseProblemNotice* notice = root->window().databaseProblem();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(root->window().pages()->isVisible());
  EXPECT_EQ(notice->refusal().kind, engine::DatabaseRefusalKind::damaged);
  EXPECT_TRUE(textOf(notice, "databaseProblemText")
                  .contains(QStringLiteral("This file is damaged: parts of it cannot be read.")));
  EXPECT_TRUE(textOf(notice, "databaseProblemNextStep").contains(QStringLiteral("backup")));
  // Once damage is known, a write is refused with the exception for the file, not tried against
  // it: writing into a damaged database could lose more.
  EXPECT_THROW(root->database().execute("DELETE FROM plan_categories"),
               data::DatabaseFileException);
  // Closed before the bytes are compared, so that what closing might write is included.
  root.reset();
  EXPECT_EQ(test::readBytes(file), stored) << "nothing more was written to the file";
}

TEST_F(DamagedDatabaseStartTest, ADocumentsFolderThatIsAFileShowsTheNotice) {
  test::writeBytes(folder.file("Documents"), "a file, not a folder");
  // The path leads through "Documents", which is a file, so the folder for the database neither
  // exists nor can be made.
  databasePath = folder.file("Documents") / "quillmor.db";
  DatabaseProblemNotice* notice = startToNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->refusal().kind, engine::DatabaseRefusalKind::noFolder);
  EXPECT_EQ(textOf(notice, "databaseProblemFile"), QString::fromStdString(databasePath.string()));
  // The advice fits this cause: something stands in the way. A link into a folder that does not
  // exist gets different words, as a test below shows.
  EXPECT_TRUE(textOf(notice, "databaseProblemNextStep").contains(QStringLiteral("Move away")));
  EXPECT_EQ(test::readBytes(folder.file("Documents")), "a file, not a folder");
}

// A start on a full disk: SQLite reports only an I/O error when the index of the log cannot
// grow, and the notice says what the system said, a full disk, and not a failing one. On a new
// profile the start takes back the file it began to make, as the notice says.
TEST_F(DamagedDatabaseStartTest, AFullDiskAtStartIsNamedWithItsAdviceInTheActiveLanguage) {
  struct Case {
    const char* locale;
    // True for a profile that already has a database, false for a first start in an empty folder.
    bool stored;
    const char* problem;
    const char* nextStep;
  };
  const Case cases[] = {
      {"en", true, "The disk that holds this file is full: Quillmor cannot save to it.",
       "Free some space on the disk, then start Quillmor again."},
      {"zh", true, "存放这个文件的磁盘已满：墨桐日笺无法向其中保存。",
       "请在该磁盘上腾出一些空间，然后重新启动墨桐日笺。"},
      {"en", false, "The disk that holds this file is full: Quillmor cannot save to it.",
       "Free some space on the disk, then start Quillmor again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.stored ? ", a stored file" : ", a new profile"));
    root.reset();
    test::TempDir dir;
    databasePath = dir.file("quillmor.db");
    if (c.stored) {
      // Written before the disk is made full, or the preparation itself would fail.
      test::writeStoredDatabase(databasePath);
    }
    // Read while the program is not running. A new profile has no file yet, so there is nothing to
    // compare later.
    const std::string stored = c.stored ? test::readBytes(databasePath) : std::string();
    store = std::make_shared<test::MemoryPreferences>();
    store->setString("settings_locale", c.locale);
    {
      // The full disk lasts as long as this block. What follows the block works with the disk as
      // it is.
      test::FullDiskVfs disk(ENOSPC);
      DatabaseProblemNotice* notice = startToNotice();
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->refusal().kind, engine::DatabaseRefusalKind::diskFull);
      EXPECT_EQ(textOf(notice, "databaseProblemText"), QString::fromUtf8(c.problem));
      EXPECT_EQ(textOf(notice, "databaseProblemNextStep"), QString::fromUtf8(c.nextStep));
      EXPECT_EQ(textOf(notice, "databaseProblemFile"),
                QString::fromStdString(databasePath.string()));
      // Ended inside the block, so closing the database meets the full disk as well and must still
      // leave the file alone.
      root.reset();
    }
    if (c.stored) {
      // Compared inside EXPECT_TRUE, so a failure prints the message and not two whole database
      // files.
      EXPECT_TRUE(test::readBytes(databasePath) == stored) << "the file was left as it was";
    } else {
      // Asks for an empty folder and not just for no database, so a log or journal left beside it
      // would be noticed too.
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no new file was made";
    }
  }
}

// The folder a link points into is not made: it may be where a disk belongs that is not
// connected. The notice names it and says how to bring it back.
TEST_F(DamagedDatabaseStartTest, ALinkIntoAMissingFolderNamesTheFolderAndHowToMakeItBeThere) {
  struct Case {
    const char* locale;
    // The %1 stands for the folder the link points into. The test puts in the path of its own
    // temporary folder.
    const char* problem;
    const char* nextStep;
  };
  const Case cases[] = {
      {"en", "This file is a link into the folder \"%1\", which does not exist.",
       "Make that folder or connect the disk it is on, or point the link elsewhere, then start "
       "Quillmor again."},
      {"zh", "这个文件是指向文件夹“%1”的链接，而该文件夹不存在。",
       "请创建该文件夹或连接它所在的磁盘，或让链接指向别处，然后重新启动墨桐日笺。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    root.reset();
    test::TempDir dir;
    const auto unplugged = dir.path() / "media" / "usb" / "Quillmor";
    databasePath = dir.file("quillmor.db");
    // A link can be made to a target that does not exist, which is the state of a disk that is not
    // connected.
    std::filesystem::create_symlink(unplugged / "quillmor.db", databasePath);
    store = std::make_shared<test::MemoryPreferences>();
    store->setString("settings_locale", c.locale);
    DatabaseProblemNotice* notice = startToNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->refusal().kind, engine::DatabaseRefusalKind::noFolder);
    // The folder named is that of the link's target, "media/usb/Quillmor", and not the one the
    // link itself lies in.
    EXPECT_EQ(textOf(notice, "databaseProblemText"),
              QString::fromUtf8(c.problem).arg(QString::fromStdString(unplugged.string())));
    EXPECT_EQ(textOf(notice, "databaseProblemNextStep"), QString::fromUtf8(c.nextStep));
    root.reset();
    // Looks at the topmost of the three folders, so a half-finished attempt to make them would be
    // found as well.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "media")) << "no folder was made";
    // The link has to survive: replaced by a new file, it would hide the user's data when the disk
    // comes back.
    EXPECT_TRUE(std::filesystem::is_symlink(databasePath));
  }
}

// Only a file whose content is lost is to be restored or moved away; the others say what to
// fix.
TEST(DatabaseProblemAdvice, TheNextStepFollowsTheCause) {
  test::widgetApplication();
  struct Case {
    engine::DatabaseRefusalKind kind;
    const char* english;
    const char* chinese;
  };
  using Kind = engine::DatabaseRefusalKind;
  // With no folder given in the refusal, the noFolder row gets the advice about a file standing in
  // the way and not the one about a link.
  const Case cases[] = {
      {Kind::diskFull, "Free some space on the disk", "腾出一些空间"},
      {Kind::readDenied, "Allow reading and writing the file", "请允许读写该文件"},
      {Kind::notWritable, "Allow writing to the file and its folder", "请允许写入该文件及其文件夹"},
      {Kind::unreadable, "Check that the disk holding the file", "请检查该文件所在的磁盘"},
      {Kind::noFolder, "Move away the file that stands where the folder should be",
       "请移走占据该文件夹位置的文件"},
      {Kind::newerVersion, "Open it with the newer version", "请用更新的版本打开它"},
      {Kind::damaged, "Restore the file from a backup", "请从备份恢复该文件"},
      {Kind::truncated, "Restore the file from a backup", "请从备份恢复该文件"},
      {Kind::notADatabase, "Restore the file from a backup", "请从备份恢复该文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Made by hand, with just the cause and a path: the text is worked out from these values, and
    // no file is opened.
    const engine::DatabaseRefusal refusal{.kind = c.kind, .file = "/home/me/quillmor.db"};
    const std::string english =
        databaseProblemText(services::lookupAppLocalizations("en"), refusal).nextStep;
    const std::string chinese =
        databaseProblemText(services::lookupAppLocalizations("zh"), refusal).nextStep;
    EXPECT_NE(english.find(c.english), std::string::npos) << english;
    EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
    const bool lost =
        c.kind == Kind::damaged || c.kind == Kind::truncated || c.kind == Kind::notADatabase;
    // Checked in both directions: the three kinds whose content is lost must mention a backup, and
    // the others must not, since restoring one would throw away good data.
    EXPECT_EQ(english.find("backup") != std::string::npos, lost) << english;
  }
}

TEST_F(DamagedDatabaseStartTest, TheNoticeFollowsAChangeOfLanguage) {
  test::writeBytes(folder.file("quillmor.db"), "not a database");
  DatabaseProblemNotice* notice = startToNotice();
  ASSERT_NE(notice, nullptr);
  // Set on the window while the notice is showing. The same notice is read afterwards, so it has
  // to put its texts into the new language in place.
  root->window().setLocalizations(services::lookupAppLocalizations("zh"));
  EXPECT_EQ(textOf(notice, "databaseProblemTitle"), QString::fromUtf8("无法打开数据文件"));
  EXPECT_TRUE(textOf(notice, "databaseProblemText").contains(QString::fromUtf8("根本不是数据库")));
}

}  // namespace
}  // namespace qm::app
