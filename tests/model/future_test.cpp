/*
 * Checks when and how a Future delivers its result, using a scheduler that runs callbacks only
 * when the test calls runPending. This makes the gap between completing a promise and hearing of
 * it visible. The tests go from plain delivery of values and errors, through refusal of a second
 * completion, to chains built with then().
 */
#include "model/future.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "model/errors.h"
#include "tests/support/manualscheduler.h"

namespace qm::model {
namespace {

// Rethrowing is the way to reach the exception behind the pointer. The pointer must not be null,
// and an exception not derived from std::exception would escape to the caller.
std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(FutureTest, CallbacksRunOnALaterTurnNeverInsideTheCompletingCall) {
  test::ManualScheduler scheduler;
  Promise<int> promise(scheduler);
  std::vector<int> seen;
  promise.future().onComplete([&](const int& v) { seen.push_back(v); });
  promise.setValue(7);
  EXPECT_TRUE(seen.empty());
  scheduler.runPending();
  EXPECT_EQ(seen, std::vector<int>{7});

  // Registered after completion: still delivered, still later.
  promise.future().onComplete([&](const int& v) { seen.push_back(v * 2); });
  // Still one entry: registering on a completed future must not call back on the spot either.
  EXPECT_EQ(seen.size(), 1U);
  scheduler.runPending();
  EXPECT_EQ(seen, (std::vector<int>{7, 14}));
}

TEST(FutureTest, AnErrorReachesOnlyTheErrorCallback) {
  test::ManualScheduler scheduler;
  auto future = Future<int>::failed(scheduler, std::make_exception_ptr(std::runtime_error("boom")));
  bool valueCalled = false;
  std::string text;
  future.onComplete([&](const int&) { valueCalled = true; },
                    [&](std::exception_ptr error) { text = errorText(error); });
  scheduler.runPending();
  EXPECT_FALSE(valueCalled);
  EXPECT_EQ(text, "boom");
}

// A promise is used up by its first completion, and a second one throws whether it brings a value
// or an error.
TEST(FutureTest, CompletingTwiceIsRefused) {
  test::ManualScheduler scheduler;
  Promise<int> promise(scheduler);
  promise.setValue(1);
  EXPECT_THROW(promise.setValue(2), StateError);
  EXPECT_THROW(promise.setException(std::runtime_error("late")), StateError);
}

TEST(FutureTest, ThenMapsChainsAndCarriesErrors) {
  test::ManualScheduler scheduler;
  Promise<int> promise(scheduler);
  // Four continuations hang on one promise, one for each kind of callback result. A plain value is
  // wrapped, a returned future is flattened to its value, an exception becomes the error of the
  // new future, and a void callback yields std::monostate.
  auto text = promise.future().then([](const int& v) { return std::to_string(v); });
  auto chained =
      promise.future().then([&](const int& v) { return Future<int>::ready(scheduler, v + 1); });
  auto failing =
      promise.future().then([](const int&) -> int { throw std::runtime_error("in then"); });
  auto nothing = promise.future().then([](const int&) {});

  std::string gotText;
  int gotChained = 0;
  std::string gotError;
  bool gotNothing = false;
  text.onComplete([&](const std::string& s) { gotText = s; });
  chained.onComplete([&](const int& v) { gotChained = v; });
  failing.onComplete([](const int&) {}, [&](std::exception_ptr e) { gotError = errorText(e); });
  nothing.onComplete([&](const std::monostate&) { gotNothing = true; });

  promise.setValue(41);
  // One call must carry 41 through all the chains, giving "41" and 42.
  scheduler.runPending();
  EXPECT_EQ(gotText, "41");
  EXPECT_EQ(gotChained, 42);
  EXPECT_EQ(gotError, "in then");
  EXPECT_TRUE(gotNothing);

  // The then() here has no error callback, so the error has to pass through it unchanged to the
  // end of the chain.
  Promise<int> failed(scheduler);
  std::string propagated;
  failed.future()
      .then([](const int& v) { return v; })
      .onComplete([](const int&) {}, [&](std::exception_ptr e) { propagated = errorText(e); });
  failed.setException(std::runtime_error("upstream"));
  scheduler.runPending();
  EXPECT_EQ(propagated, "upstream");
}

}  // namespace
}  // namespace qm::model
