/*
 * Checks how the main window's geometry travels between a preferences store and a real widget, in
 * both directions. On the way in, showMainWindow queues a ready callback, and onMainWindowReady
 * reads the store, places the window and shows it. On the way out, a WindowGeometryKeeper turns
 * moves, resizes, maximising and closing into writes. Both run on a manual scheduler, so nothing
 * delayed happens until a test calls runPending(), and a test can look at the state before and
 * after that turn.
 */
#include "app/shell/windowgeometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/pages/common/widgetapplication.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"

namespace qm::app {
namespace {

using Stored = std::map<std::string, test::MemoryPreferences::Value>;

// Holds one window, one in-memory store and one scheduler for each test. A test that needs saved
// values calls put() before start(), since the ready callback reads the store during start().
class WindowGeometryTest : public testing::Test {
 protected:
  // The start-up path: the options, then the ready callback on the scheduler's next turn.
  void start() {
    showMainWindow(window, scheduler, [this] { onMainWindowReady(window, access()); });
    scheduler.runPending();
  }
  StoreAccess access() {
    // Copies the shared pointer as it is now. A test that replaces the store afterwards must call
    // access() again to reach the new one.
    return [store = store] { return store; };
  }
  void put(const Stored& values) {
    for (const auto& [key, value] : values) {
      // Picks the setter by the type the variant holds, so a value lands in the store with its own
      // type. That lets a case save a string or a bool where a number is expected; what is neither
      // double, bool nor string goes to setInt.
      std::visit(
          [&, key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
              store->setDouble(key, v);
            } else if constexpr (std::is_same_v<T, bool>) {
              store->setBool(key, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
              store->setString(key, v);
            } else {
              store->setInt(key, v);
            }
          },
          value);
    }
  }
  std::optional<double> stored(std::string_view key) const {
    const auto value = store->value(key);
    if (!value) {
      return std::nullopt;
    }
    // Throws std::bad_variant_access when the key holds another type, so a geometry value written
    // as an integer fails the test instead of being converted.
    return std::get<double>(*value);
  }
  QPoint centred(const QSize& size) const { return centredPosition(window, size); }

  // First: every widget needs it.
  QApplication& application = test::widgetApplication();
  test::ManualScheduler scheduler;
  std::shared_ptr<test::MemoryPreferences> store = std::make_shared<test::MemoryPreferences>();
  QWidget window;
};

TEST_F(WindowGeometryTest, FirstStartOpensTheDefaultSizeCentredNotMaximised) {
  start();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(kDefaultWindowWidth, kDefaultWindowHeight));
  // The literal size pins the default: changing the constants alone would still pass the line
  // above but move the centred position away from this one.
  EXPECT_EQ(window.pos(), centred(QSize(1150, 750)));
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmor"));
  // Opening with defaults must not save them; nothing is written until a keeper is attached.
  EXPECT_TRUE(store->values().empty());
}

TEST_F(WindowGeometryTest, TheReadyCallbackWaitsForTheNextTurn) {
  bool ready = false;
  showMainWindow(window, scheduler, [&] { ready = true; });
  EXPECT_FALSE(ready);
  // The window is still hidden because showing it belongs to the ready callback. Here the callback
  // only sets a flag, so the window would not appear later either.
  EXPECT_FALSE(window.isVisible());
  scheduler.runPending();
  EXPECT_TRUE(ready);
}

// One row of the restore table: what is saved, and the size and position a window must then have.
struct RestoreCase {
  const char* name;
  Stored values;
  QSize size;
  // None: the centred default for the size.
  std::optional<QPoint> position;
};

TEST_F(WindowGeometryTest, RestoresWhatIsSavedAndIgnoresWhatCannotBeApplied) {
  const RestoreCase cases[] = {
      {"whole geometry",
       {{"window_width", 700.0}, {"window_height", 500.0}, {"window_x", 30.0}, {"window_y", 40.0}},
       QSize(700, 500),
       QPoint(30, 40)},
      {"x of -1000 applied",
       {{"window_x", -1000.0}, {"window_y", 10.0}},
       QSize(1150, 750),
       QPoint(-1000, 10)},
      {"x of -1000.5 centred", {{"window_x", -1000.5}, {"window_y", 10.0}}, QSize(1150, 750), {}},
      {"y below -1000 centred", {{"window_x", 10.0}, {"window_y", -2000.0}}, QSize(1150, 750), {}},
      {"x without y centred", {{"window_x", 10.0}}, QSize(1150, 750), {}},
      {"width without height ignored", {{"window_width", 600.0}}, QSize(1150, 750), {}},
      {"position on no screen centred",
       {{"window_x", 50000.0}, {"window_y", 50000.0}},
       QSize(1150, 750),
       {}},
      {"implausible size ignored",
       {{"window_width", 1e12}, {"window_height", 500.0}},
       QSize(1150, 750),
       {}},
      {"not numbers ignored",
       {{"window_width", std::string("wide")}, {"window_height", 500.0}, {"window_x", true}},
       QSize(1150, 750),
       {}},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets an empty store and a new window, so a value from one row cannot complete a
    // half-saved pair in the next. The store must be replaced before put() and access(), which
    // both use the current pointer.
    store = std::make_shared<test::MemoryPreferences>();
    QWidget fresh;
    put(c.values);
    showMainWindow(fresh, scheduler, [&] { onMainWindowReady(fresh, access()); });
    scheduler.runPending();
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(fresh.size(), c.size);
    // A row without a position is compared with the centre computed for its own expected size, so
    // the table does not depend on the screen's dimensions.
    EXPECT_EQ(fresh.pos(), c.position.value_or(centredPosition(fresh, c.size)));
    EXPECT_FALSE(fresh.isMaximized());
  }
}

TEST_F(WindowGeometryTest, ASavedMaximisedWindowGetsItsNormalGeometryFirst) {
  put({{"window_width", 700.0},
       {"window_height", 500.0},
       {"window_x", 30.0},
       {"window_y", 40.0},
       {"window_maximized", true}});
  start();
  EXPECT_TRUE(window.isMaximized());
  // normalGeometry() is what the window returns to when it leaves the maximised state. It holds
  // the saved 700 by 500 at (30, 40) only if that was applied before maximising.
  EXPECT_EQ(window.normalGeometry(), QRect(30, 40, 700, 500));
}

TEST_F(WindowGeometryTest, AStoreThatFailsStillShowsTheWindow) {
  showMainWindow(window, scheduler, [this] {
    // The exception comes from asking for the store, before any value could be read, so the window
    // must fall back to the default size.
    onMainWindowReady(window, []() -> std::shared_ptr<services::PreferencesStore> {
      throw std::runtime_error("no store");
    });
  });
  scheduler.runPending();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(1150, 750));
}

TEST_F(WindowGeometryTest, TheMaximisedFlagReadsBackAndAWrongTypeIsNone) {
  EXPECT_EQ(readWindowMaximized(*store), std::nullopt);
  EXPECT_TRUE(writeWindowMaximized(*store, true));
  EXPECT_EQ(readWindowMaximized(*store), true);
  // A string under the flag's key counts as no answer, not as true.
  store->setString(kWindowMaximizedKey, "yes");
  EXPECT_EQ(readWindowMaximized(*store), std::nullopt);
  store->setFailing(true);
  EXPECT_FALSE(writeWindowMaximized(*store, false));
}

class WindowGeometryKeeperTest : public WindowGeometryTest {
 protected:
  // The window is shown before the keeper is attached, and the scheduler is drained before the
  // baseline is taken. Writes caused by the set-up are therefore left out of writes().
  WindowGeometryKeeperTest() {
    start();
    new WindowGeometryKeeper(window, access(), scheduler);
    scheduler.runPending();
    writesBefore = store->writeCount();
  }
  int writes() const { return store->writeCount() - writesBefore; }

  int writesBefore = 0;
};

TEST_F(WindowGeometryKeeperTest, AMoveAndAResizeAreStoredOnTheNextTurnInOneBurst) {
  window.move(20, 30);
  window.move(25, 35);
  window.resize(800, 600);
  EXPECT_EQ(writes(), 0);
  scheduler.runPending();
  // Two moves and a resize leave only the last values, (25, 35) and 800 by 600. That makes four
  // writes, one for each number; the first move to (20, 30) never reaches the store, and the flag
  // is not written because it did not change.
  EXPECT_EQ(stored(kWindowXKey), 25);
  EXPECT_EQ(stored(kWindowYKey), 35);
  EXPECT_EQ(stored(kWindowWidthKey), 800);
  EXPECT_EQ(stored(kWindowHeightKey), 600);
  EXPECT_EQ(writes(), 4);
  EXPECT_FALSE(store->contains(kWindowMaximizedKey));
}

TEST_F(WindowGeometryKeeperTest, MovingOrResizingAMaximisedWindowStoresNothingButTheFlag) {
  window.showMaximized();
  scheduler.runPending();
  ASSERT_TRUE(window.isMaximized());
  // Maximising moved and resized the window: only the flag is written.
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(store->value(kWindowMaximizedKey), test::MemoryPreferences::Value(true));
  // What the window system reports while it stays maximised.
  QMoveEvent move(QPoint(5, 5), window.pos());
  QApplication::sendEvent(&window, &move);
  QResizeEvent resize(QSize(900, 700), window.size());
  QApplication::sendEvent(&window, &resize);
  scheduler.runPending();
  // Still the one write from maximising: saving these events would replace the normal geometry
  // with the maximised one.
  EXPECT_EQ(writes(), 1);
  EXPECT_FALSE(store->contains(kWindowXKey));
  EXPECT_FALSE(store->contains(kWindowWidthKey));

  window.showNormal();
  scheduler.runPending();
  EXPECT_EQ(store->value(kWindowMaximizedKey), test::MemoryPreferences::Value(false));
}

TEST_F(WindowGeometryKeeperTest, CloseStoresTheWholeGeometryAtOnce) {
  window.move(60, 70);
  window.resize(640, 480);
  window.close();
  // Synchronously: nothing pending is needed.
  EXPECT_EQ(stored(kWindowXKey), 60);
  EXPECT_EQ(stored(kWindowYKey), 70);
  EXPECT_EQ(stored(kWindowWidthKey), 640);
  EXPECT_EQ(stored(kWindowHeightKey), 480);
  EXPECT_EQ(store->value(kWindowMaximizedKey), test::MemoryPreferences::Value(false));
  // The move and resize above had not had their turn yet, so this also shows that no delayed write
  // is left to run after the close.
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(WindowGeometryKeeperTest, CloseWhileMaximisedKeepsTheNormalGeometry) {
  window.move(60, 70);
  window.resize(640, 480);
  // Gives the normal geometry its turn before maximising, so 60, 70, 640 and 480 are already saved
  // when the window stops being normal.
  scheduler.runPending();
  window.showMaximized();
  scheduler.runPending();
  window.close();
  EXPECT_EQ(stored(kWindowXKey), 60);
  EXPECT_EQ(stored(kWindowYKey), 70);
  EXPECT_EQ(stored(kWindowWidthKey), 640);
  EXPECT_EQ(stored(kWindowHeightKey), 480);
  EXPECT_EQ(store->value(kWindowMaximizedKey), test::MemoryPreferences::Value(true));

  // The next start applies the normal geometry, then maximises.
  QWidget next;
  showMainWindow(next, scheduler, [&] { onMainWindowReady(next, access()); });
  scheduler.runPending();
  EXPECT_TRUE(next.isMaximized());
  EXPECT_EQ(next.normalGeometry(), QRect(60, 70, 640, 480));
}

TEST_F(WindowGeometryKeeperTest, AStoreThatFailsDoesNotStopTheWindow) {
  // Set after the fixture has started the window, so both the delayed write and the one on close
  // meet a failing store.
  store->setFailing(true);
  window.move(11, 12);
  scheduler.runPending();
  window.close();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace qm::app
