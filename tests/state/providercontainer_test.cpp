/*
 * Pins the rules by which a container builds, caches, updates and drops provider states. A changed
 * notifier informs its listeners at once, while derived providers are marked for rebuilding and
 * their listeners hear on the next scheduler turn; a read in between brings the value up to date
 * early. Auto-dispose states go a turn after their last user, and errors and cycles reach readers
 * as exceptions. Providers only describe a state, so two containers given the same provider do not
 * share its value. Build and disposal counters reveal work that the values alone would hide.
 */
#include "state/providercontainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/errors.h"
#include "state/notifier.h"
#include "state/providercycleerror.h"
#include "tests/state/counternotifier.h"
#include "tests/support/manualscheduler.h"

namespace qm::state {
namespace {

using test::CounterNotifier;

// With a manual scheduler a test can look at the state before a turn, when changes are made but
// not yet delivered, and again after it.
class ProviderContainerTest : public ::testing::Test {
 protected:
  test::ManualScheduler scheduler;
};

TEST_F(ProviderContainerTest, ADerivedValueIsRebuiltWhenWhatItWatchesChanges) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  int builds = 0;
  const Provider<int> doubled{"doubledProvider", [&](Ref& ref) {
                                ++builds;
                                return ref.watch(counter) * 2;
                              }};
  ProviderContainer container(scheduler);
  std::vector<int> heard;
  auto subscription = container.listen(doubled, [&](const int& v) { heard.push_back(v); });
  EXPECT_EQ(container.read(doubled), 0);
  EXPECT_TRUE(heard.empty()) << "listening does not replay the current value";

  // Two changes before the turn lead to a single rebuild: the read computes 2 * 2 = 4, the
  // intermediate 2 is never built, and the listener later hears just the 4.
  container.notifier(counter).increment();
  container.notifier(counter).increment();
  // A read is always up to date; listeners of derived values hear once, on the next turn.
  EXPECT_EQ(container.read(doubled), 4);
  // The read has already rebuilt the value, so this turn delivers it without another build. The
  // count stays at 2, the first build and that one.
  scheduler.runPending();
  EXPECT_EQ(heard, std::vector<int>{4});
  EXPECT_EQ(builds, 2);

  container.notifier(counter).increment();
  scheduler.runPending();
  EXPECT_EQ(heard, (std::vector<int>{4, 6}));
}

// Both branches depend on one source and meet again in the sum. Rebuilding the sum after one
// branch alone would record a mixed pair such as (4, 0).
TEST_F(ProviderContainerTest, ADiamondIsRebuiltOnceAndNeverSeesAHalfUpdatedPair) {
  const NotifierProvider<CounterNotifier> source{"sourceProvider"};
  const Provider<int> left{"leftProvider", [&](Ref& ref) { return ref.watch(source) + 1; }};
  const Provider<int> right{"rightProvider", [&](Ref& ref) { return ref.watch(source) * 10; }};
  std::vector<std::pair<int, int>> seenPairs;
  const Provider<int> sum{"sumProvider", [&](Ref& ref) {
                            const int l = ref.watch(left);
                            const int r = ref.watch(right);
                            // Recording the inputs exposes an extra or inconsistent build even if
                            // the final sum is right.
                            seenPairs.emplace_back(l, r);
                            return l + r;
                          }};
  ProviderContainer container(scheduler);
  auto subscription = container.listen(sum, [](const int&) {});
  container.notifier(source).set(3);
  scheduler.runPending();
  // With the source at 3 the branches give 3 + 1 = 4 and 3 * 10 = 30.
  EXPECT_EQ(container.read(sum), 34);
  EXPECT_EQ(seenPairs, (std::vector<std::pair<int, int>>{{1, 0}, {4, 30}}));
}

TEST_F(ProviderContainerTest, AnEqualDerivedValueStopsThePropagation) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  const Provider<bool> isEven{"isEvenProvider",
                              [&](Ref& ref) { return ref.watch(counter) % 2 == 0; }};
  int labelBuilds = 0;
  const Provider<std::string> label{"labelProvider", [&](Ref& ref) {
                                      ++labelBuilds;
                                      return std::string(ref.watch(isEven) ? "even" : "odd");
                                    }};
  ProviderContainer container(scheduler);
  int heard = 0;
  auto subscription = container.listen(label, [&](const std::string&) { ++heard; });
  // From 0 to 2 the counter changes but isEven stays true, so the label must not be rebuilt. The
  // later 3 turns it false and lets the change through.
  container.notifier(counter).set(2);
  scheduler.runPending();
  EXPECT_EQ(labelBuilds, 1);
  EXPECT_EQ(heard, 0);
  container.notifier(counter).set(3);
  scheduler.runPending();
  EXPECT_EQ(labelBuilds, 2);
  EXPECT_EQ(heard, 1);
}

TEST_F(ProviderContainerTest, DependenciesAreCollectedAnewOnEveryBuild) {
  class FlagNotifier : public Notifier<bool> {
   public:
    bool build(Ref&) override { return true; }
    void set(bool value) { setState(value); }
  };
  const NotifierProvider<FlagNotifier> useFirst{"useFirstProvider"};
  const NotifierProvider<CounterNotifier> first{"firstProvider"};
  const NotifierProvider<CounterNotifier> second{"secondProvider"};
  int builds = 0;
  const Provider<int> chosen{"chosenProvider", [&](Ref& ref) {
                               ++builds;
                               // The conditional evaluates one branch only, so a build depends on
                               // useFirst and on whichever counter it picked.
                               return ref.watch(useFirst) ? ref.watch(first) : ref.watch(second);
                             }};
  ProviderContainer container(scheduler);
  auto subscription = container.listen(chosen, [](const int&) {});
  container.notifier(second).set(5);
  scheduler.runPending();
  EXPECT_EQ(builds, 1) << "second is not watched yet";

  // The rebuild swaps the dependency on first for one on second and reads the 5 that was set while
  // nobody watched it.
  container.notifier(useFirst).set(false);
  scheduler.runPending();
  EXPECT_EQ(container.read(chosen), 5);
  EXPECT_EQ(builds, 2);

  container.notifier(first).set(9);
  scheduler.runPending();
  EXPECT_EQ(builds, 2) << "first is no longer watched";
  // The new dependency is live: this change causes the third build, while the change to first
  // above caused none.
  container.notifier(second).set(6);
  scheduler.runPending();
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(container.read(chosen), 6);
}

TEST_F(ProviderContainerTest, AnAutoDisposeStateGoesAfterItsLastListenerWhileAKeptOneStays) {
  int autoBuilds = 0;
  int autoDisposals = 0;
  const Provider<int> temporary{"temporaryProvider",
                                [&](Ref& ref) {
                                  ++autoBuilds;
                                  // The callback belongs to the state built by this run and fires
                                  // when that state is dropped.
                                  ref.onDispose([&] { ++autoDisposals; });
                                  return 1;
                                },
                                Lifetime::autoDispose};
  int keptDisposals = 0;
  const Provider<int> kept{"keptProvider", [&](Ref& ref) {
                             ref.onDispose([&] { ++keptDisposals; });
                             return 2;
                           }};
  ProviderContainer container(scheduler);
  {
    auto a = container.listen(temporary, [](const int&) {});
    auto b = container.listen(temporary, [](const int&) {});
    auto c = container.listen(kept, [](const int&) {});
    // Two listeners hold the same state. Cancelling one and running a turn must leave it in place
    // for the other.
    a.cancel();
    scheduler.runPending();
    EXPECT_TRUE(container.exists(temporary)) << "one listener is left";
  }
  EXPECT_TRUE(container.exists(temporary)) << "disposal waits for a later turn";
  scheduler.runPending();
  EXPECT_FALSE(container.exists(temporary));
  EXPECT_EQ(autoDisposals, 1);
  // The kept provider lost its listener in the same scope, but its lifetime is not autoDispose, so
  // its state and its callback stay.
  EXPECT_TRUE(container.exists(kept));
  EXPECT_EQ(keptDisposals, 0);

  // The next read builds it afresh; a read without a listener is dropped again a turn later.
  EXPECT_EQ(container.read(temporary), 1);
  EXPECT_EQ(autoBuilds, 2);
  scheduler.runPending();
  EXPECT_FALSE(container.exists(temporary));
}

TEST_F(ProviderContainerTest, ASelectionDroppedWithItsLastPageStartsEmptyAgain) {
  const NotifierProvider<CounterNotifier> selection{"selectedTasksProvider", Lifetime::autoDispose};
  ProviderContainer container(scheduler);
  {
    auto page = container.listen(selection, [](const int&) {});
    // The listener keeps the state alive, so the change is still there for the next read.
    container.notifier(selection).set(3);
    EXPECT_EQ(container.read(selection), 3);
  }
  // The turn drops the notifier's state together with the 3. The read afterwards runs build()
  // again and starts from 0.
  scheduler.runPending();
  EXPECT_EQ(container.read(selection), 0);
}

TEST_F(ProviderContainerTest, AnAutoDisposeDependencyGoesWithTheLastProviderThatWatchedIt) {
  int sourceDisposals = 0;
  const Provider<int> source{"sourceProvider",
                             [&](Ref& ref) {
                               ref.onDispose([&] { ++sourceDisposals; });
                               return 1;
                             },
                             Lifetime::autoDispose};
  const Provider<int> derived{"derivedProvider", [&](Ref& ref) { return ref.watch(source) + 1; },
                              Lifetime::autoDispose};
  ProviderContainer container(scheduler);
  {
    auto subscription = container.listen(derived, [](const int&) {});
    // The source has no listener of its own. Running a turn here would drop it if being watched by
    // derived did not count as use.
    scheduler.runPending();
    EXPECT_TRUE(container.exists(source)) << "watched by a listened provider";
  }
  // One call clears the whole chain: dropping derived releases the source, which then goes as
  // well.
  scheduler.runPending();
  EXPECT_FALSE(container.exists(derived));
  EXPECT_FALSE(container.exists(source));
  EXPECT_EQ(sourceDisposals, 1);
}

TEST_F(ProviderContainerTest, OverridesReplaceAProviderByAValueOrAnotherBody) {
  // A provider whose body just throws has to be overridden before use; reading it in a container
  // without the override gives that exception.
  const Provider<std::string> logger{"loggerProvider", [](Ref&) -> std::string {
                                       throw model::StateError("loggerProvider must be overridden");
                                     }};
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  const Provider<int> plusOne{"plusOneProvider", [&](Ref& ref) { return ref.watch(counter) + 1; }};

  ProviderContainer plain(scheduler);
  EXPECT_THROW(plain.read(logger), model::StateError);

  // Overriding build() changes the starting value, while increment() and set() are inherited and
  // still work on it.
  class StartsAtTen : public CounterNotifier {
   public:
    int build(Ref&) override { return 10; }
  };
  // A provider can be replaced by a value, a notifier by a factory and a derived provider by
  // another body. The new body watches the overridden counter, hence 10 + 100 = 110, and 111 after
  // the increment.
  ProviderContainer faked(
      scheduler, {logger.overrideWithValue("fake logger"),
                  counter.overrideWith([] { return std::make_unique<StartsAtTen>(); }),
                  plusOne.overrideWith([&](Ref& ref) { return ref.watch(counter) + 100; })});
  EXPECT_EQ(faked.read(logger), "fake logger");
  EXPECT_EQ(faked.read(plusOne), 110);
  faked.notifier(counter).increment();
  EXPECT_EQ(faked.read(plusOne), 111);
  // Other containers are untouched.
  EXPECT_EQ(plain.read(plusOne), 1);
}

TEST_F(ProviderContainerTest, AThrowingBodyIsRethrownToReadersAndReportedToListeners) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  const Provider<int> checked{"checkedProvider", [&](Ref& ref) {
                                const int v = ref.watch(counter);
                                if (v == 1) {
                                  throw std::runtime_error("one is not allowed");
                                }
                                return v;
                              }};
  ProviderContainer container(scheduler);
  std::vector<std::string> errors;
  std::vector<int> values;
  // The second callback takes errors. The first build with 0 succeeds and is not replayed, so both
  // lists start empty.
  auto subscription = container.listen(
      checked, [&](const int& v) { values.push_back(v); },
      [&](std::exception_ptr e) { errors.push_back(exceptionText(e)); });
  // The failed rebuild goes to the error callback on the turn, and a later read throws the same
  // kind of exception.
  container.notifier(counter).set(1);
  scheduler.runPending();
  EXPECT_EQ(errors, std::vector<std::string>{"one is not allowed"});
  EXPECT_THROW(container.read(checked), std::runtime_error);
  // A failed build still keeps its dependency on the counter, so the next change triggers a new
  // attempt. The values then hold 2 alone, because 1 ended in the error list.
  container.notifier(counter).set(2);
  scheduler.runPending();
  EXPECT_EQ(values, std::vector<int>{2});
}

// Keeps both providers together so they can be created in one step, after the holder their bodies
// capture already exists.
struct CycleProviders {
  Provider<int> a;
  Provider<int> b;
};

TEST_F(ProviderContainerTest, ACycleIsReportedWithItsChainInsteadOfLooping) {
  // The two bodies refer to each other through this holder.
  auto cycle = std::make_shared<std::optional<CycleProviders>>();
  cycle->emplace(CycleProviders{
      Provider<int>{"aProvider", [cycle](Ref& ref) { return ref.watch((*cycle)->b) + 1; }},
      Provider<int>{"bProvider", [cycle](Ref& ref) { return ref.watch((*cycle)->a) + 1; }},
  });
  // The body refers to the variable being initialised, which works because it runs on a read and
  // not during construction. It uses ref.read(), so cycles are found for reads as well as for
  // watches.
  const Provider<int> self{"selfProvider", [&](Ref& ref) { return ref.read(self); }};
  ProviderContainer container(scheduler);
  // The exception is caught here rather than by EXPECT_THROW because its text and chain are
  // checked too. The chain begins and ends with the provider that was entered twice.
  try {
    container.read((*cycle)->a);
    FAIL() << "a cycle must throw";
  } catch (const ProviderCycleError& e) {
    EXPECT_STREQ(e.what(), "Cycle between providers: aProvider -> bProvider -> aProvider");
    EXPECT_EQ(e.chain(), (std::vector<std::string>{"aProvider", "bProvider", "aProvider"}));
  }
  // Starting from the other end fails in the same way, so the earlier error has left the container
  // able to detect it again.
  EXPECT_THROW(container.read((*cycle)->b), ProviderCycleError);
  EXPECT_THROW(container.read(self), ProviderCycleError);
  // The bodies share ownership of the holder that contains them. Emptying it ends that loop and
  // frees both providers.
  cycle->reset();
}

TEST_F(ProviderContainerTest, ANotifierNotifiesEveryReplacementAndIsRebuiltWithWhatItWatches) {
  class SettingsNotifier : public Notifier<std::string> {
   public:
    std::string build(Ref&) override { return "en"; }
    void update(std::string locale) { setState(std::move(locale)); }
  };
  const NotifierProvider<SettingsNotifier> settings{"settingsProvider"};
  int nowCalls = 0;
  class DateNotifier : public Notifier<int> {
   public:
    // Both references point to locals of the test that are declared before the container and so
    // outlive the notifier.
    DateNotifier(const NotifierProvider<SettingsNotifier>& settings, int& nowCalls)
        : m_settings(settings), m_nowCalls(nowCalls) {}
    int build(Ref& ref) override {
      // The value is not used; watching is what makes a settings change run build() again.
      ref.watch(m_settings);
      // The counter makes builds distinguishable: the first gives 100, the second 200.
      return ++m_nowCalls * 100;  // "today"
    }
    void select(int day) { setState(day); }

   private:
    const NotifierProvider<SettingsNotifier>& m_settings;
    int& m_nowCalls;
  };
  const NotifierProvider<DateNotifier> selectedDate{
      "selectedDateProvider", [&] { return std::make_unique<DateNotifier>(settings, nowCalls); }};
  ProviderContainer container(scheduler);
  std::vector<std::string> heardSettings;
  auto a = container.listen(settings, [&](const std::string& s) { heardSettings.push_back(s); });
  auto b = container.listen(selectedDate, [](const int&) {});

  // Selecting replaces the state without a build, so nowCalls stays at 1 and the next build yields
  // 200.
  container.notifier(selectedDate).select(42);
  EXPECT_EQ(container.read(selectedDate), 42);
  // The same value again is still a replacement, heard at once.
  container.notifier(settings).update("en");
  // This holds before any scheduler turn: a notifier's own listeners are called during the change,
  // even for an equal value. An equal derived value would not be passed on.
  EXPECT_EQ(heardSettings, std::vector<std::string>{"en"});
  // The rebuild of the watching notifier waits for this turn and then discards the selected 42.
  scheduler.runPending();
  EXPECT_EQ(container.read(selectedDate), 200) << "a settings change brings the date back to today";
}

TEST_F(ProviderContainerTest, ProvidersCannotBeChangedFromABodyNorWatchedOutsideOne) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  const Provider<int> meddling{"meddlingProvider", [&](Ref& ref) {
                                 // Changing another provider while a body runs is refused with an
                                 // exception, which reaches the reader of this provider. The
                                 // counter is still 0 afterwards.
                                 ref.notifier(counter).increment();
                                 return 0;
                               }};
  class Watcher : public Notifier<int> {
   public:
    explicit Watcher(const NotifierProvider<CounterNotifier>& counter) : m_counter(counter) {}
    int build(Ref&) override { return 0; }
    // Outside build() there is no running build to record a dependency for, so watch() throws. The
    // plain read() below leaves no dependency and is allowed at any time after the build.
    int watchLate() { return ref().watch(m_counter); }
    int readLate() { return ref().read(m_counter); }

   private:
    const NotifierProvider<CounterNotifier>& m_counter;
  };
  const NotifierProvider<Watcher> watcher{"watcherProvider",
                                          [&] { return std::make_unique<Watcher>(counter); }};
  ProviderContainer container(scheduler);
  EXPECT_THROW(container.read(meddling), model::StateError);
  EXPECT_EQ(container.read(counter), 0);
  EXPECT_THROW(container.notifier(watcher).watchLate(), model::StateError);
  EXPECT_EQ(container.notifier(watcher).readLate(), 0);
}

TEST_F(ProviderContainerTest, InvalidateAndRefreshBuildTheStateAgain) {
  int builds = 0;
  // The value is the number of the build, so an expected value also tells how many builds took
  // place.
  const Provider<int> counted{"countedProvider", [&](Ref&) { return ++builds; }};
  ProviderContainer container(scheduler);
  std::vector<int> heard;
  auto subscription = container.listen(counted, [&](const int& v) { heard.push_back(v); });
  // Invalidating marks the state but tells nobody yet. The listener hears the second build's value
  // on the turn.
  container.invalidate(counted);
  EXPECT_TRUE(heard.empty());
  scheduler.runPending();
  EXPECT_EQ(heard, std::vector<int>{2});
  // refresh() builds at once and returns the new value, so no turn is needed before the 3.
  EXPECT_EQ(container.refresh(counted), 3);
}

TEST_F(ProviderContainerTest, ListenersStopWhenTheirHandleGoesAndMayChangeProviders) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  const NotifierProvider<CounterNotifier> mirror{"mirrorProvider"};
  ProviderContainer container(scheduler);
  int heard = 0;
  // This listener changes a second provider while the first is still notifying. The mirror has its
  // new value as soon as the outer set() returns.
  auto copying =
      container.listen(counter, [&](const int& v) { container.notifier(mirror).set(v); });
  auto counting = container.listen(counter, [&](const int&) { ++heard; });
  container.notifier(counter).set(4);
  EXPECT_EQ(container.read(mirror), 4);
  // Cancelling one handle leaves the other listener working: the change to 5 still reaches the
  // mirror, but the count stays at 1.
  counting.cancel();
  container.notifier(counter).set(5);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(container.read(mirror), 5);
}

TEST_F(ProviderContainerTest, DestroyingTheContainerDisposesEverythingAndLeavesHandlesHarmless) {
  int disposals = 0;
  const Provider<int> kept{"keptProvider", [&](Ref& ref) {
                             ref.onDispose([&] { ++disposals; });
                             return 1;
                           }};
  // Declared outside the inner scope so that it outlives the container it came from.
  model::Subscription handle;
  {
    ProviderContainer container(scheduler);
    handle = container.listen(kept, [](const int&) {});
    // Queues a rebuild that has not run when the container is destroyed at the end of this scope.
    container.invalidate(kept);
  }
  // The callback has run exactly once, although the state was both invalidated and caught up in
  // the container's destruction.
  EXPECT_EQ(disposals, 1);
  // The container is gone by now, so cancelling the handle must do nothing rather than reach back
  // into it.
  handle.cancel();
  scheduler.runPending();  // the cancelled rebuild must not touch the gone container
  EXPECT_EQ(disposals, 1);
}

}  // namespace
}  // namespace qm::state
