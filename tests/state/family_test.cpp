/*
 * Checks provider families, which turn an argument into a provider with a state of its own. Equal
 * arguments must lead to the same state within a container, whether or not they are the same
 * object, and the argument also appears in the member's name. Overrides, automatic disposal and
 * invalidation are tried on single members and on whole families, and build counters show which
 * members were really built.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/uuidbytes.h"
#include "state/notifier.h"
#include "state/providercontainer.h"
#include "state/providerfamily.h"
#include "tests/support/manualscheduler.h"

namespace qm::state {
namespace {

class FamilyTest : public ::testing::Test {
 protected:
  test::ManualScheduler scheduler;
};

TEST_F(FamilyTest, MembersWithEqualArgumentsShareOneState) {
  int builds = 0;
  using Key = std::tuple<std::optional<model::UuidBytes>, bool>;
  // The build counter tells a shared state from an equal one that was computed twice.
  const ProviderFamily<std::string, Key> plansOfCatg{
      "plansOfCatgProvider", [&](Ref&, const Key& key) {
        ++builds;
        return std::get<1>(key) ? std::string("with") : std::string("without");
      }};
  const auto id = model::UuidBytes::random();
  ProviderContainer container(scheduler);
  EXPECT_EQ(container.read(plansOfCatg(Key{id, true})), "with");
  // This id is a separate object made from the same bytes, so the member has to be found by value.
  EXPECT_EQ(container.read(plansOfCatg(Key{model::UuidBytes(id.toBytes()), true})), "with");
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(container.read(plansOfCatg(Key{id, false})), "without");
  EXPECT_EQ(container.read(plansOfCatg(Key{std::nullopt, true})), "with");
  // Three keys were built: (id, true), (id, false) and (no id, true). A missing id is a key of its
  // own.
  EXPECT_EQ(builds, 3);
}

TEST_F(FamilyTest, AMemberIsNamedAfterItsFamilyAndArgument) {
  const ProviderFamily<int, bool> tasks{"tasksProvider", [](Ref&, const bool&) { return 0; }};
  const ProviderFamily<int, std::string> triggerExamples{
      "triggerExamplesProvider", [](Ref&, const std::string&) { return 0; }};
  const ProviderFamily<int, std::tuple<std::optional<model::UuidBytes>, bool>> plansOfCatg{
      "plansOfCatgProvider", [](Ref&, const auto&) { return 0; }};
  const ProviderFamily<int, std::pair<bool, model::UuidBytes>> subTasks{
      "subTasksProvider", [](Ref&, const auto&) { return 0; }};
  // Strings appear without quotes, an empty optional as null, and the elements of a tuple or pair
  // are joined by a comma and a space.
  EXPECT_EQ(tasks(true).name(), "tasksProvider(true)");
  EXPECT_EQ(triggerExamples("zh").name(), "triggerExamplesProvider(zh)");
  EXPECT_EQ(plansOfCatg({std::nullopt, false}).name(), "plansOfCatgProvider(null, false)");
  EXPECT_EQ(subTasks({true, model::UuidBytes()}).name(),
            "subTasksProvider(true, 00000000-0000-0000-0000-000000000000)");
}

TEST_F(FamilyTest, AFamilyOrOneMemberCanBeOverridden) {
  const ProviderFamily<int, int> squared{"squaredProvider",
                                         [](Ref&, const int& n) { return n * n; }};
  // Both overrides match the argument 3 and the one for the single member wins, giving 1000
  // instead of -3. Other arguments use the family's override, so 2 gives -2.
  ProviderContainer container(scheduler,
                              {squared.overrideWith([](Ref&, const int& n) { return -n; }),
                               squared(3).overrideWithValue(1000)});
  EXPECT_EQ(container.read(squared(2)), -2);
  EXPECT_EQ(container.read(squared(3)), 1000);
  // Overrides belong to the container that received them; this one still computes 3 * 3 = 9.
  ProviderContainer plain(scheduler);
  EXPECT_EQ(plain.read(squared(3)), 9);
}

TEST_F(FamilyTest, AutoDisposeMembersGoOneByOneAndInvalidatingTheFamilyRebuildsAll) {
  int builds = 0;
  const ProviderFamily<int, int> member{"memberProvider",
                                        [&](Ref&, const int& n) {
                                          ++builds;
                                          return n;
                                        },
                                        Lifetime::autoDispose};
  ProviderContainer container(scheduler);
  auto one = container.listen(member(1), [](const int&) {});
  {
    // Listening builds member 2, and leaving the scope drops its only listener while member 1
    // keeps its own.
    auto two = container.listen(member(2), [](const int&) {});
  }
  scheduler.runPending();
  EXPECT_TRUE(container.exists(member(1)));
  EXPECT_FALSE(container.exists(member(2)));

  // Two builds have happened so far. Invalidation rebuilds member 1, which is still alive, but
  // does not bring back member 2, so the total is 3.
  container.invalidate(member);
  scheduler.runPending();
  EXPECT_EQ(builds, 3);
}

// The family passes its argument to the constructor, and the seed is copied so the notifier does
// not depend on the argument's lifetime.
class SelectionNotifier : public Notifier<std::vector<int>> {
 public:
  explicit SelectionNotifier(const int& seed) : m_seed(seed) {}
  std::vector<int> build(Ref&) override { return {m_seed}; }
  // Works on a copy and hands over the whole new list, because setState() is what replaces the
  // state and informs listeners.
  void add(int value) {
    auto next = state();
    next.push_back(value);
    setState(std::move(next));
  }

 private:
  int m_seed;
};

TEST_F(FamilyTest, ANotifierFamilyMakesOneNotifierPerArgument) {
  const NotifierProviderFamily<SelectionNotifier, int> selection{"selectionProvider"};
  ProviderContainer container(scheduler);
  // The notifier is reached before any read, so its state has to be built as {1} first for add(5)
  // to give {1, 5}.
  container.notifier(selection(1)).add(5);
  EXPECT_EQ(container.read(selection(1)), (std::vector<int>{1, 5}));
  EXPECT_EQ(container.read(selection(2)), std::vector<int>{2});
  // The same argument must give the same notifier object, or a change made through one would be
  // lost to the other.
  EXPECT_EQ(&container.notifier(selection(1)), &container.notifier(selection(1)));
}

}  // namespace
}  // namespace qm::state
