/*
 * Checks stream helpers that retry after network failures, combine two streams, or hold a stream
 * back until a future completes. retryingStream calls its factory for each attempt, passes each
 * error on to the listener, and asks retryOnNetworkError how long to wait before the next attempt,
 * if there is to be one. The timed tests use a manual scheduler, so ten seconds pass in one call
 * and the attempt times can be compared exactly.
 */
#include "engine/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/apifailure.h"
#include "engine/httptransport.h"
#include "engine/networkretry.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

using model::Stream;
using model::StreamController;

std::exception_ptr connectionFailure() {
  return std::make_exception_ptr(
      HttpTransportError(HttpTransportError::Kind::connection, "Connection refused"));
}

TEST(RetryOnNetworkError, RetriesOnlyTheTransportFailureThreeTimes) {
  // Its kind is connection as well, but its type is ApiFailure. The type decides, so it is not
  // retried.
  const auto apiFailure = std::make_exception_ptr(
      ApiFailure("API request failed", std::nullopt, ApiFailure::Kind::connection));
  struct Case {
    int retryCount;
    std::exception_ptr error;
    // The wait in milliseconds before the next attempt, or nullopt to give up.
    std::optional<std::int64_t> expected;
  };
  // The wait doubles from 600: counts 0, 1 and 2 give 600, 1200 and 2400, and count 3 ends the
  // retries. A negative count gives no wait either, instead of a fraction of 600.
  const Case cases[] = {
      {0, connectionFailure(), 600},
      {1, connectionFailure(), 1200},
      {2, connectionFailure(), 2400},
      {3, connectionFailure(), std::nullopt},
      {0, std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::timeout, "t")), 600},
      {0, apiFailure, std::nullopt},
      {0, std::make_exception_ptr(std::runtime_error("database is locked")), std::nullopt},
      {-1, connectionFailure(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retryOnNetworkError(c.retryCount, c.error), c.expected) << c.retryCount;
  }
}

// A source that fails on each subscription until told otherwise, counting the subscriptions.
struct FlakySource {
  // Held by reference, so the scheduler must outlive the source.
  test::ManualScheduler& scheduler;
  std::vector<std::int64_t> startedAt{};
  int failuresLeft = 0;
  std::exception_ptr error = connectionFailure();

  Stream<int> make() {
    startedAt.push_back(scheduler.nowMs());
    // Decided once for each stream. With failuresLeft at 1, the first call sees 1 and fails, and
    // the second sees 0 and succeeds. The counter then goes below zero, which still means success.
    const bool fail = failuresLeft-- > 0;
    const auto failure = error;
    return Stream<int>(
        [fail, failure](Stream<int>::ValueCallback onValue, Stream<int>::ErrorCallback onError) {
          if (fail) {
            onError(failure);
          } else {
            onValue(7);
          }
          // The value or error was already delivered during the subscribe call, so there is
          // nothing left to cancel and an empty subscription is enough.
          return model::Subscription();
        });
  }
};

TEST(RetryingStream, ANetworkFailureIsShownAndTriedAgainAfter600_1200And2400Ms) {
  test::ManualScheduler scheduler;
  // Ten failures are more than the four attempts expected, so it is the retry rule that ends the
  // series, not a source that recovers.
  FlakySource source{scheduler, {}, 10};
  const auto stream = retryingStream<int>(
      scheduler, [&] { return source.make(); }, retryOnNetworkError);
  int errors = 0;
  std::vector<int> values;
  auto subscription = stream.subscribe([&](const int& v) { values.push_back(v); },
                                       [&](std::exception_ptr) { ++errors; });
  scheduler.advance(10'000);
  // Each wait counts from the failure before it: 0, then 600, then 600 + 1200 = 1800, then 1800 +
  // 2400 = 4200. Advancing to 10000 leaves time for a fifth attempt to show up if there were one.
  EXPECT_EQ(source.startedAt, (std::vector<std::int64_t>{0, 600, 1800, 4200}));
  // The listener hears of each failed attempt, including those that are retried.
  EXPECT_EQ(errors, 4);
  EXPECT_TRUE(values.empty());
}

TEST(RetryingStream, AValueEndsTheRetriesAndAnApiFailureIsNotRetried) {
  test::ManualScheduler scheduler;
  FlakySource source{scheduler, {}, 1};
  const auto stream = retryingStream<int>(
      scheduler, [&] { return source.make(); }, retryOnNetworkError);
  std::vector<int> values;
  auto subscription = stream.subscribe([&](const int& v) { values.push_back(v); });
  scheduler.advance(10'000);
  // The first attempt fails at 0 and the second gives 7 at 600. No more attempts follow in the
  // remaining time.
  EXPECT_EQ(source.startedAt.size(), 2U);
  EXPECT_EQ(values, std::vector<int>{7});

  // Set to fail five times, so a retry would show as a second start.
  FlakySource api{scheduler,
                  {},
                  5,
                  std::make_exception_ptr(ApiFailure("bad", 500, ApiFailure::Kind::httpStatus))};
  int errors = 0;
  auto second = retryingStream<int>(
                    scheduler, [&] { return api.make(); }, retryOnNetworkError)
                    .subscribe([](const int&) {}, [&](std::exception_ptr) { ++errors; });
  scheduler.advance(10'000);
  EXPECT_EQ(api.startedAt.size(), 1U);
  EXPECT_EQ(errors, 1);
}

TEST(RetryingStream, CancellingDropsThePendingRetry) {
  test::ManualScheduler scheduler;
  FlakySource source{scheduler, {}, 10};
  auto subscription = retryingStream<int>(
                          scheduler, [&] { return source.make(); }, retryOnNetworkError)
                          .subscribe([](const int&) {}, [](std::exception_ptr) {});
  // The first attempt has already failed during subscribe and queued a retry for 600. Cancelling
  // must take it off the scheduler, or the factory would run again for a listener that is gone.
  subscription.cancel();
  scheduler.advance(10'000);
  EXPECT_EQ(source.startedAt.size(), 1U);
  EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST(CombineLatest, EmitsOnceBothHaveAValueAndAgainOnEither) {
  StreamController<int> numbers;
  StreamController<std::string> words;
  std::vector<std::string> out;
  auto subscription =
      combineLatest(numbers.stream(), words.stream(), [](const int& n, const std::string& w) {
        return std::to_string(n) + w;
      }).subscribe([&](const std::string& v) { out.push_back(v); });
  numbers.add(1);
  // Replaces 1 before a word has arrived. The latest value alone is kept, so the first output is
  // "2a" and 1 is not seen.
  numbers.add(2);
  EXPECT_TRUE(out.empty());
  words.add("a");
  numbers.add(3);
  words.add("b");
  EXPECT_EQ(out, (std::vector<std::string>{"2a", "3a", "3b"}));
  // One cancel on the combined stream must release both sources, or they would go on holding a
  // listener.
  subscription.cancel();
  EXPECT_EQ(numbers.listenerCount(), 0U);
  EXPECT_EQ(words.listenerCount(), 0U);
}

TEST(StreamAfter, FollowsTheStreamOnlyOnceTheFutureCompletes) {
  test::ManualScheduler scheduler;
  StreamController<int> source;
  model::Promise<int> gate(scheduler);
  std::vector<int> values;
  std::vector<std::string> errors;
  auto subscription =
      streamAfter<int, int>([&] { return gate.future(); }, [&] { return source.stream(); })
          .subscribe([&](const int& v) { values.push_back(v); },
                     [&](std::exception_ptr e) {
                       try {
                         std::rethrow_exception(e);
                       } catch (const std::exception& x) {
                         errors.push_back(x.what());
                       }
                     });
  // The source has no listener while the future is open.
  EXPECT_EQ(source.listenerCount(), 0U);
  gate.setValue(1);
  // Must come before the add: this lets the completed future lead to the subscription that
  // receives 5.
  scheduler.runPending();
  source.add(5);
  EXPECT_EQ(values, std::vector<int>{5});

  model::Promise<int> failing(scheduler);
  // Multiplies by 100 so that a value reaching this listener would show as 600 and could not be
  // mistaken for one from the first.
  auto second =
      streamAfter<int, int>([&] { return failing.future(); }, [&] { return source.stream(); })
          .subscribe([&](const int& v) { values.push_back(v * 100); },
                     [&](std::exception_ptr e) {
                       try {
                         std::rethrow_exception(e);
                       } catch (const std::exception& x) {
                         errors.push_back(x.what());
                       }
                     });
  failing.setException(std::runtime_error("generation failed"));
  scheduler.runPending();
  source.add(6);
  // The 6 comes through the first subscription, which is still active. The second gets the
  // future's error in place of the stream, so the source's values do not reach it.
  EXPECT_EQ(values, (std::vector<int>{5, 6}));
  EXPECT_EQ(errors, std::vector<std::string>{"generation failed"});
}

}  // namespace
}  // namespace qm::engine
