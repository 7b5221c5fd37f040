/*
 * Checks how StreamController delivers values and errors to its subscribers and how a Subscription
 * ends delivery, by cancel() or by being destroyed.
 */
#include "model/stream.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace qm::model {
namespace {

TEST(StreamTest, SubscribersReceiveValuesAndErrorsUntilTheyCancel) {
  StreamController<int> controller;
  std::vector<int> first;
  std::vector<int> second;
  int errors = 0;
  auto a = controller.stream().subscribe([&](const int& v) { first.push_back(v); },
                                         [&](std::exception_ptr) { ++errors; });
  // This subscriber has no error handler, yet the error does not end it: it still receives 2.
  auto b = controller.stream().subscribe([&](const int& v) { second.push_back(v); });
  controller.add(1);
  controller.addError(std::make_exception_ptr(std::runtime_error("x")));
  controller.add(2);
  b.cancel();
  controller.add(3);
  EXPECT_EQ(first, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(second, (std::vector<int>{1, 2}));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(controller.listenerCount(), 1U);
}

TEST(StreamTest, ASubscriberCancelledDuringAnEmissionHearsNoMore) {
  StreamController<int> controller;
  std::optional<Subscription> second;
  std::vector<int> heard;
  // Runs before the second subscriber, while the same value is being delivered. Destroying the
  // handle must take effect at once, or heard would hold 1.
  auto first = controller.stream().subscribe([&](const int&) { second.reset(); });
  second = controller.stream().subscribe([&](const int& v) { heard.push_back(v); });
  controller.add(1);
  EXPECT_TRUE(heard.empty());
}

TEST(StreamTest, ListenHooksFollowTheFirstAndLastSubscriber) {
  StreamController<int> controller;
  int listens = 0;
  int cancels = 0;
  controller.setOnListen([&] { ++listens; });
  controller.setOnCancel([&] { ++cancels; });
  {
    // listens goes to 1 with the first handle and stays there for the second; cancels moves only
    // when the block ends and the last handle goes.
    auto a = controller.stream().subscribe([](const int&) {});
    auto b = controller.stream().subscribe([](const int&) {});
    EXPECT_EQ(listens, 1);
    EXPECT_EQ(cancels, 0);
  }
  EXPECT_EQ(cancels, 1);
}

TEST(StreamTest, AHandleOutlivingItsSourceIsHarmless) {
  Subscription handle;
  {
    StreamController<int> controller;
    handle = controller.stream().subscribe([](const int&) {});
    EXPECT_TRUE(handle.isActive());
  }
  // The controller is already gone, so cancel() has to work without reaching it.
  handle.cancel();
  EXPECT_FALSE(handle.isActive());
  // A stream made without a controller gives an inactive handle.
  EXPECT_FALSE(Stream<int>().subscribe([](const int&) {}).isActive());
}

}  // namespace
}  // namespace qm::model
