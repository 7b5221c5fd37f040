/*
 * Checks how futures and streams show up as AsyncValue states: loading, data or error, with the
 * previous value kept through reloads and errors. The tests hold the promises or stream
 * controllers themselves and finish them by hand, while a manual scheduler decides when deferred
 * work runs. That makes it possible to settle results in the wrong order and check that a
 * superseded future or stream no longer changes the state. Later tests cover overriding async
 * providers and a notifier whose state comes from futures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "model/future.h"
#include "model/stream.h"
#include "state/asyncnotifier.h"
#include "state/notifier.h"
#include "state/providercontainer.h"
#include "tests/state/counternotifier.h"
#include "tests/support/manualscheduler.h"

namespace qm::state {
namespace {

using test::CounterNotifier;

// Deferred work waits here until a test calls runPending(). As a fixture member the scheduler
// outlives the containers, which are locals of the test bodies.
class AsyncProvidersTest : public ::testing::Test {
 protected:
  test::ManualScheduler scheduler;
};

TEST_F(AsyncProvidersTest, AFutureProviderIsLoadingThenHasDataAndKeepsItWhileReloading) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  std::vector<model::Promise<int>> pending;
  // Watching the counter makes a counter change run this body again. Each run appends a new
  // promise, so pending.back() belongs to the latest build.
  const FutureProvider<int> loaded{"loadedProvider", [&](Ref& ref) {
                                     ref.watch(counter);
                                     pending.emplace_back(ref.scheduler());
                                     return pending.back().future();
                                   }};
  ProviderContainer container(scheduler);
  std::vector<AsyncValue<int>> heard;
  auto subscription =
      container.listen(loaded, [&](const AsyncValue<int>& v) { heard.push_back(v); });
  EXPECT_TRUE(container.read(loaded).isLoading());
  EXPECT_FALSE(container.read(loaded).hasValue());

  // Completing the promise is not enough for the listener to hear; the scheduler turn delivers the
  // result.
  pending.back().setValue(5);
  scheduler.runPending();
  // One entry means that the initial loading state was not replayed to the new listener.
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_TRUE(heard.back().hasData());
  EXPECT_EQ(heard.back().value(), 5);

  // The rebuild produces a second promise that is never completed, so the provider stays loading
  // and value() still gives the 5 from the first one.
  container.notifier(counter).set(1);
  scheduler.runPending();
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_TRUE(heard.back().isLoading());
  EXPECT_EQ(heard.back().value(), 5) << "loading keeps the previous value";
}

TEST_F(AsyncProvidersTest, TheLateResultOfASupersededFutureIsDropped) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  std::vector<model::Promise<std::string>> pending;
  const FutureProvider<std::string> search{"searchProvider", [&](Ref& ref) {
                                             ref.watch(counter);
                                             pending.emplace_back(ref.scheduler());
                                             return pending.back().future();
                                           }};
  ProviderContainer container(scheduler);
  auto subscription = container.listen(search, [](const AsyncValue<std::string>&) {});
  container.notifier(counter).set(1);
  scheduler.runPending();
  ASSERT_EQ(pending.size(), 2U);

  // The futures settle in reverse order: the second build's result arrives first, then the first
  // build's. If the last arrival won, the final value would be "old".
  pending[1].setValue("new");
  scheduler.runPending();
  pending[0].setValue("old");
  scheduler.runPending();
  EXPECT_EQ(container.read(search).value(), "new");
}

TEST_F(AsyncProvidersTest, AThrowingOrFailingBodyBecomesAnErrorValueWithItsText) {
  const FutureProvider<int> throwing{"throwingProvider", [](Ref&) -> model::Future<int> {
                                       throw std::runtime_error("Plan not found");
                                     }};
  // This body returns normally and the error sits in the future, unlike the body above, which
  // throws before there is a future at all.
  const FutureProvider<int> failing{
      "failingProvider", [](Ref& ref) {
        return model::Future<int>::failed(
            ref.scheduler(), std::make_exception_ptr(std::runtime_error("API request failed")));
      }};
  const Provider<int> broken{"brokenProvider",
                             [](Ref&) -> int { throw std::runtime_error("Task not found"); }};
  // ref.watch(broken) rethrows that provider's exception inside this body, so a failure in a plain
  // provider reaches an async one as an error value.
  const FutureProvider<int> watchingBroken{
      "watchingBrokenProvider",
      [&](Ref& ref) { return model::Future<int>::ready(ref.scheduler(), ref.watch(broken)); }};
  ProviderContainer container(scheduler);
  // An exception from the body is turned into an error during the build itself, so no scheduler
  // turn is needed before these reads.
  EXPECT_TRUE(container.read(throwing).hasError());
  EXPECT_EQ(container.read(throwing).errorText(), "Plan not found");
  EXPECT_EQ(container.read(watchingBroken).errorText(), "Task not found");
  // A failed future is reported through the scheduler, so the provider is still loading until the
  // turn has run.
  EXPECT_TRUE(container.read(failing).isLoading());
  scheduler.runPending();
  EXPECT_EQ(container.read(failing).errorText(), "API request failed");
  // read() hands out the error as a value without throwing; requireValue() is the call that throws
  // the original exception.
  EXPECT_THROW(container.read(failing).requireValue(), std::runtime_error);
}

TEST_F(AsyncProvidersTest, ACycleThroughAnAsyncProviderIsAnErrorValue) {
  // The two bodies need each other's provider, so both look it up here when they run. The
  // optionals allow the holder to exist before either provider does.
  struct Holder {
    std::optional<FutureProvider<int>> a;
    std::optional<Provider<int>> b;
  };
  auto holder = std::make_shared<Holder>();
  holder->a.emplace("aProvider", [holder](Ref& ref) {
    return model::Future<int>::ready(ref.scheduler(), ref.watch(*holder->b));
  });
  holder->b.emplace("bProvider", [holder](Ref& ref) {
    const auto a = ref.watch(*holder->a);
    return a.hasValue() ? *a.value() : 0;
  });
  ProviderContainer container(scheduler);
  // Reading a runs b, which watches a while a is still being built. The cycle error passes up
  // through b's body and ends as a's error value, so this read does not throw.
  const auto value = container.read(*holder->a);
  ASSERT_TRUE(value.hasError());
  EXPECT_EQ(value.errorText(), "Cycle between providers: aProvider -> bProvider -> aProvider");
  // Each body owns a share of the holder and the holder owns the bodies. Emptying it breaks that
  // ownership loop, which would otherwise never be freed.
  holder->a.reset();
  holder->b.reset();
}

TEST_F(AsyncProvidersTest, AStreamProviderFollowsTheLastEmissionAndDropsAnOldStreamOnRebuild) {
  const NotifierProvider<CounterNotifier> counter{"counterProvider"};
  std::vector<model::StreamController<int>> sources;
  const StreamProvider<int> watched{"watchedProvider", [&](Ref& ref) {
                                      ref.watch(counter);
                                      sources.emplace_back();
                                      return sources.back().stream();
                                    }};
  ProviderContainer container(scheduler);
  std::vector<AsyncValue<int>> heard;
  auto subscription =
      container.listen(watched, [&](const AsyncValue<int>& v) { heard.push_back(v); });
  EXPECT_TRUE(container.read(watched).isLoading());

  // Emissions reach the provider directly, with no scheduler turn between add() and read(). Of the
  // two values the later one stays.
  sources[0].add(1);
  sources[0].add(2);
  EXPECT_EQ(container.read(watched).value(), 2);
  sources[0].addError(std::make_exception_ptr(std::runtime_error("Network error")));
  EXPECT_TRUE(container.read(watched).hasError());
  EXPECT_EQ(container.read(watched).errorText(), "Network error");
  EXPECT_EQ(container.read(watched).value(), 2) << "an error keeps the last value";
  // An error does not end the subscription: the next emission brings the provider back to data.
  sources[0].add(3);
  EXPECT_TRUE(container.read(watched).hasData());
  // The four notifications are 1, 2, the error and 3. The loading state at the start is not among
  // them.
  EXPECT_EQ(heard.size(), 4U);

  // The counter change makes the body open a second stream. The provider has to leave the first
  // one, or late emissions there could overwrite the new state.
  container.notifier(counter).set(1);
  scheduler.runPending();
  ASSERT_EQ(sources.size(), 2U);
  EXPECT_EQ(sources[0].listenerCount(), 0U) << "the old stream is no longer listened to";
  sources[1].add(10);
  EXPECT_EQ(container.read(watched).value(), 10);
}

TEST_F(AsyncProvidersTest, AnAutoDisposeStreamProviderCancelsItsSubscriptionWhenDisposed) {
  model::StreamController<int> source;
  const StreamProvider<int> watched{"watchedProvider", [&](Ref&) { return source.stream(); },
                                    Lifetime::autoDispose};
  // The source is declared before the container, so it is still alive while the container holds a
  // subscription to it.
  ProviderContainer container(scheduler);
  {
    auto subscription = container.listen(watched, [](const AsyncValue<int>&) {});
    EXPECT_EQ(source.listenerCount(), 1U);
  }
  // Losing the last listener merely schedules the disposal; the stream subscription is cancelled
  // when that turn runs.
  scheduler.runPending();
  EXPECT_EQ(source.listenerCount(), 0U);
}

TEST_F(AsyncProvidersTest, AsyncValuesCanBeOverriddenDirectly) {
  // The body throws when run, so a successful read below shows that the override takes its place
  // completely. An override supplies a finished AsyncValue, with no future or stream behind it.
  const FutureProvider<int> remote{"remoteProvider", [](Ref&) -> model::Future<int> {
                                     throw std::runtime_error("no network in tests");
                                   }};
  const StreamProvider<std::string> names{"namesProvider",
                                          [](Ref&) { return model::Stream<std::string>(); }};
  ProviderContainer container(scheduler,
                              {remote.overrideWithValue(AsyncValue<int>::data(3)),
                               names.overrideWithValue(AsyncValue<std::string>::data("x"))});
  EXPECT_EQ(container.read(remote).value(), 3);
  EXPECT_EQ(container.read(names).value(), "x");
}

// Stores its promises in a list owned by the test, which can then settle them in an order of its
// choosing. The list is held by reference and must outlive the notifier.
class SearchNotifier : public AsyncNotifier<std::vector<int>> {
 public:
  explicit SearchNotifier(std::vector<model::Promise<std::vector<int>>>& pending)
      : m_pending(pending) {}
  model::Future<std::vector<int>> build(Ref& ref) override {
    m_pending.emplace_back(ref.scheduler());
    return m_pending.back().future();
  }
  // Starts a further load without running build() again. setFuture() puts the state back to
  // loading but keeps the value already shown.
  void loadMore() {
    m_pending.emplace_back(ref().scheduler());
    setFuture(m_pending.back().future());
  }
  // Sets finished data directly, which must also detach a future that is still pending, or its
  // result would bring the old list back.
  void clear() { setState(AsyncValue<std::vector<int>>::data({})); }

 private:
  std::vector<model::Promise<std::vector<int>>>& m_pending;
};

TEST_F(AsyncProvidersTest, AnAsyncNotifierLoadsAndItsLaterStatesWinOverEarlierFutures) {
  std::vector<model::Promise<std::vector<int>>> pending;
  const NotifierProvider<SearchNotifier> search{
      "advancedSearchProvider", [&] { return std::make_unique<SearchNotifier>(pending); }};
  ProviderContainer container(scheduler);
  auto subscription = container.listen(search, [](const AsyncValue<std::vector<int>>&) {});
  EXPECT_TRUE(container.read(search).isLoading());
  pending[0].setValue({1, 2});
  scheduler.runPending();
  EXPECT_EQ(container.read(search).value(), (std::vector<int>{1, 2}));

  container.notifier(search).loadMore();
  EXPECT_TRUE(container.read(search).isLoading());
  EXPECT_EQ(container.read(search).value(), (std::vector<int>{1, 2}));
  // The load started above is still open when the list is cleared. Its result {1, 2, 3} arrives
  // afterwards and must be ignored.
  container.notifier(search).clear();
  pending[1].setValue({1, 2, 3});
  scheduler.runPending();
  EXPECT_EQ(container.read(search).value(), std::vector<int>{}) << "the cleared state wins";
}

}  // namespace
}  // namespace qm::state
