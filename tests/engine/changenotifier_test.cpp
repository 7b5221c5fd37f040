/*
 * Rings a bare notifier and records which listeners ran, to pin down what happens when listeners
 * cancel, are added or destroy the notifier between or during rounds.
 */
#include "engine/changenotifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::engine {
namespace {

// The smallest notifier: tells its listeners whenever the test says so.
class Bell final : public ChangeNotifier {
 public:
  void ring() { notifyListeners(); }
};

TEST(ChangeNotifier, ListenersHearEveryChangeInTheOrderAddedUntilTheyCancel) {
  Bell bell;
  std::vector<std::string> heard;
  auto first = bell.addListener([&] { heard.push_back("first"); });
  auto second = bell.addListener([&] { heard.push_back("second"); });
  bell.ring();
  first.cancel();
  bell.ring();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
  EXPECT_EQ(bell.listenerCount(), 1U);
}

TEST(ChangeNotifier, AListenerRemovedDuringARoundIsNotCalledAndOneAddedWaitsForTheNext) {
  Bell bell;
  std::vector<std::string> heard;
  // Both handles are declared before the first listener because its callback captures them by
  // reference and uses them while the round is running.
  model::Subscription second;
  model::Subscription late;
  auto first = bell.addListener([&] {
    heard.push_back("first");
    second.cancel();
    // Adds the late listener in the first round only; in the second the handle is already active,
    // so that round records first and late once each.
    if (!late.isActive()) {
      late = bell.addListener([&] { heard.push_back("late"); });
    }
  });
  second = bell.addListener([&] { heard.push_back("second"); });
  bell.ring();
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  bell.ring();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(ChangeNotifier, AHandleOutlivesItsNotifierAndAListenerMayDestroyTheNotifier) {
  auto bell = std::make_unique<Bell>();
  int calls = 0;
  auto keep = bell->addListener([&] {
    ++calls;
    bell.reset();
  });
  auto other = bell->addListener([&] { ++calls; });
  bell->ring();
  // The second listener still runs from the round's own copy; nothing touches the dead bell.
  EXPECT_EQ(calls, 2);
  // Both handles are cancelled after their notifier is gone, and the one checked must still report
  // itself inactive.
  keep.cancel();
  other.cancel();
  EXPECT_FALSE(keep.isActive());
}

}  // namespace
}  // namespace qm::engine
