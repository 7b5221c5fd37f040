/*
 * These tests run the advanced search through its provider, with the fixture's database put in
 * place of the real one. Opening a query listens to its provider and lets the scheduler settle;
 * further pages come from the notifier for the same query, and a read of the container straight
 * after shows the new state. Paging, the refresh after a write, failures in the first or a later
 * page, and the difference between the search and the in-memory filter are each checked. Writes to
 * the database need a settle before the results are read again, whereas loading more is done when
 * the call returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/advancedsearchnotifier.h"
#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "model/nestsubitems.h"
#include "state/providercontainer.h"
#include "tests/support/engine/daylistfixture.h"

namespace qm::engine {
namespace {

using namespace qm::model;
using Results = state::AsyncValue<SearchState>;

class AdvancedSearchTest : public test::DayListFixture {
 protected:
  state::ProviderContainer container{scheduler, {databaseProvider.overrideWithValue(&db)}};

  // Listens to the query's results (as the results page does) and gives the settled state.
  Results open(const SearchModel& query) {
    // The subscription is stored in the fixture, so the query stays listened to after this returns
    // and later writes can refresh it.
    m_listening.push_back(container.listen(advancedSearchProvider(query), [](const Results&) {}));
    settle();
    return container.read(advancedSearchProvider(query));
  }
  AdvancedSearchNotifier& notifier(const SearchModel& query) {
    return container.notifier(advancedSearchProvider(query));
  }
  // A state without data gives an empty list, so an unexpected error shows up as a failed
  // comparison instead of a read of a missing value.
  static std::vector<std::string> contentsOf(const Results& results) {
    return results.hasData() ? contents(results.value()->items) : std::vector<std::string>{};
  }

  // n tasks whose content holds "match", on days and times that tie on purpose: ties of start
  // and seq are broken by uuid, so pages neither lose nor repeat a task.
  void addMatches(int n) {
    // Tasks 0 and 6, for example, both get day 10, seq 100 and 8 o'clock, so only the uuid can
    // order them. Each fifth task (4, 9, 14 and so on) has no date.
    for (int i = 0; i < n; ++i) {
      const std::optional<int> d = i % 5 == 4 ? std::nullopt : std::optional<int>(10 + i % 3);
      addTask("match " + std::to_string(i), d, 100 + i % 2, clockAt(8 + i % 2));
    }
  }

 private:
  // Declared after the container, so the subscriptions are destroyed before the container they
  // came from.
  std::vector<Subscription> m_listening;
};

TEST_F(AdvancedSearchTest, AQueryWithoutCriteriaSearchesNothing) {
  // Without a database any query would fail: the default model runs none.
  state::ProviderContainer noDatabase{
      scheduler, {databaseProvider.overrideWithValue(static_cast<data::AppDatabase*>(nullptr))}};
  auto listening = noDatabase.listen(advancedSearchProvider(SearchModel{}), [](const Results&) {});
  settle();
  const Results results = noDatabase.read(advancedSearchProvider(SearchModel{}));
  ASSERT_TRUE(results.hasData()) << results.errorText();
  // Comparing the whole state also checks that there are no items, no further page and no loading
  // flag beyond the defaults.
  EXPECT_EQ(*results.value(), (SearchState{.notInSearch = true}));

  struct Case {
    SearchModel model;
    bool active;
  };
  // An empty keyword and an empty tag list count as no criterion, while either include flag is
  // enough on its own to make the model active.
  const Case cases[] = {
      {SearchModel{}, false},
      {SearchModel{.keyword = "", .tags = std::vector<std::string>{}}, false},
      {SearchModel{.keyword = "a"}, true},
      {SearchModel{.tags = std::vector<std::string>{"a"}}, true},
      {SearchModel{.planPk = UuidBytes::random()}, true},
      {SearchModel{.pgrId = UuidBytes::random()}, true},
      {SearchModel{.includeDeleted = true}, true},
      {SearchModel{.includeChildren = true}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isActive(c.model), c.active) << c.model;
  }
}

TEST_F(AdvancedSearchTest, PagesOf20ContinueAfterTheLastItemNewestFirst) {
  // With pages of 20, 45 matches load as 20, 40 and then 45 items; the task added next lacks the
  // keyword and must not be counted.
  addMatches(45);
  addTask("other", 11, 100);
  const SearchModel query{.keyword = "match"};
  Results results = open(query);
  ASSERT_TRUE(results.hasData()) << results.errorText();
  EXPECT_EQ(results.value()->items.size(), 20U);
  EXPECT_TRUE(results.value()->hasMore);
  EXPECT_FALSE(results.value()->notInSearch);

  notifier(query).loadMore();
  EXPECT_EQ(container.read(advancedSearchProvider(query)).value()->items.size(), 40U);
  notifier(query).loadMore();
  results = container.read(advancedSearchProvider(query));
  const SearchState& last = *results.value();
  EXPECT_EQ(last.items.size(), 45U);
  EXPECT_FALSE(last.hasMore);
  EXPECT_FALSE(last.isLoadingMore);
  // Once hasMore is false, another call must change nothing.
  notifier(query).loadMore();
  EXPECT_EQ(container.read(advancedSearchProvider(query)).value()->items.size(), 45U);

  // Every match once, newest start first, then by seq; undated tasks (start 0) last.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < last.items.size(); ++i) {
    seen.insert(last.items[i].content());
    if (i > 0) {
      // A search result must be a real task, so the branch for potential tasks throws. The stated
      // return type gives both branches the same type and hands back a reference instead of a
      // copy.
      const Task& a = last.items[i - 1].when(
          [](auto, const PTask&, const Plan&, const auto&) -> const Task& {
            throw std::logic_error("potential");
          },
          [](auto, const Task& t, const auto&) -> const Task& { return t; });
      const Task& b = last.items[i].when(
          [](auto, const PTask&, const Plan&, const auto&) -> const Task& {
            throw std::logic_error("potential");
          },
          [](auto, const Task& t, const auto&) -> const Task& { return t; });
      // Equal seq values are allowed because the test data ties on purpose; the order by uuid
      // within such a tie is not checked here.
      EXPECT_TRUE(a.scheduledTs > b.scheduledTs ||
                  (a.scheduledTs == b.scheduledTs && a.seq <= b.seq))
          << i;
    }
  }
  // The size alone could hide a lost task behind a repeated one; 45 different contents among 45
  // items rule out both.
  EXPECT_EQ(seen.size(), 45U);
  EXPECT_EQ(last.items.back().date(), std::nullopt);
}

TEST_F(AdvancedSearchTest, ExactlyTwentyMatchesNeedOneEmptyPageToKnowTheEnd) {
  // A full page cannot tell whether more follows, so hasMore stays true after 20 of 20 and only
  // the next, empty page clears it.
  addMatches(20);
  const SearchModel query{.keyword = "match"};
  const Results first = open(query);
  EXPECT_TRUE(first.value()->hasMore);
  const auto cursor = notifier(query).cursor();
  // Without this check the comparison at the end could pass on two unset cursors.
  ASSERT_TRUE(cursor);
  notifier(query).loadMore();
  const Results after = container.read(advancedSearchProvider(query));
  EXPECT_EQ(after.value()->items, first.value()->items);
  EXPECT_FALSE(after.value()->hasMore);
  // An empty page leaves the cursor where it was.
  EXPECT_EQ(notifier(query).cursor(), cursor);
}

TEST_F(AdvancedSearchTest, AWriteToTheTasksReadsThePagesLoadedSoFarAgain) {
  addMatches(45);
  const SearchModel query{.keyword = "match"};
  const Results first = open(query);
  notifier(query).loadMore();
  const std::vector<TaskWrapper> loaded =
      container.read(advancedSearchProvider(query)).value()->items;
  ASSERT_EQ(loaded.size(), 40U);

  // Deleted from the results: it goes, and the next match fills the second page again.
  data::IndependentTasksDao(db).softDeleteTask(loaded[3].uuid());
  settle();
  Results now = container.read(advancedSearchProvider(query));
  ASSERT_TRUE(now.hasData());
  // The refresh reads as many items as were listed, not just the first page: 44 matches remain and
  // 40 are shown again.
  EXPECT_EQ(now.value()->items.size(), 40U);
  EXPECT_TRUE(now.value()->hasMore);
  EXPECT_EQ(std::count_if(now.value()->items.begin(), now.value()->items.end(),
                          [&](const TaskWrapper& item) { return item.uuid() == loaded[3].uuid(); }),
            0);
  EXPECT_EQ(now.value()->items[3].uuid(), loaded[4].uuid());

  // Loading on goes on after the last item now listed: the five left, none twice.
  notifier(query).loadMore();
  now = container.read(advancedSearchProvider(query));
  // 45 matches less the deleted one make 44, which is 40 listed items plus 4 from the last page.
  EXPECT_EQ(now.value()->items.size(), 44U);
  EXPECT_FALSE(now.value()->hasMore);
  std::set<UuidBytes> distinct;
  for (const TaskWrapper& item : now.value()->items) {
    distinct.insert(item.uuid());
  }
  EXPECT_EQ(distinct.size(), 44U);

  // A change shows in its row.
  Task changed = *data::IndependentTasksDao(db).getTask(loaded[0].uuid());
  // The new text still holds the keyword, and start and seq are untouched, so the task stays in
  // the first row.
  changed.content = "match, changed";
  data::IndependentTasksDao(db).updateTaskRow(changed);
  settle();
  EXPECT_EQ(container.read(advancedSearchProvider(query)).value()->items[0].content(),
            "match, changed");
}

TEST_F(AdvancedSearchTest, LoadMoreWhileAPageIsLoadingDoesNothing) {
  addMatches(45);
  const SearchModel query{.keyword = "match"};
  // The first page has to be there before the listener below is added, because that listener reads
  // the value without checking for data.
  open(query);
  std::vector<bool> loadingFlags;
  auto page = container.listen(advancedSearchProvider(query), [&](const Results& value) {
    loadingFlags.push_back(value.value()->isLoadingMore);
    if (value.value()->isLoadingMore) {
      notifier(query).loadMore();  // pressed again while the page loads
    }
  });
  notifier(query).loadMore();
  settle();
  // One true and one false mean a single load ran; had the nested call gone through, there would
  // be more changes and more than 40 items.
  EXPECT_EQ(loadingFlags, (std::vector<bool>{true, false}));
  EXPECT_EQ(container.read(advancedSearchProvider(query)).value()->items.size(), 40U);
}

TEST_F(AdvancedSearchTest, AFailedLoadMoreKeepsThePagesAndStopsLoading) {
  addMatches(45);
  const SearchModel query{.keyword = "match"};
  const Results first = open(query);
  // Renaming the table makes the next query fail but keeps its rows, so the same search can go on
  // once the name is restored.
  db.executeUncached("ALTER TABLE independent_tasks RENAME TO independent_tasks_away");
  // The error reaches the caller of loadMore, while the provider keeps its data and does not turn
  // into an error state.
  EXPECT_ANY_THROW(notifier(query).loadMore());
  const Results failed = container.read(advancedSearchProvider(query));
  ASSERT_TRUE(failed.hasData());
  EXPECT_EQ(*failed.value(), *first.value());
  EXPECT_FALSE(failed.value()->isLoadingMore);
  EXPECT_TRUE(failed.value()->hasMore);

  // Asked again once the table is back, the next page follows the first one.
  db.executeUncached("ALTER TABLE independent_tasks_away RENAME TO independent_tasks");
  notifier(query).loadMore();
  EXPECT_EQ(container.read(advancedSearchProvider(query)).value()->items.size(), 40U);
}

TEST_F(AdvancedSearchTest, AFailedFirstPageIsTheProvidersError) {
  addMatches(3);
  db.executeUncached("ALTER TABLE independent_tasks RENAME TO independent_tasks_away");
  // With no earlier page to keep, the failure becomes the provider's state and is not thrown out
  // of the listening call.
  const Results results = open(SearchModel{.keyword = "match"});
  EXPECT_TRUE(results.hasError());
  EXPECT_FALSE(results.errorText().empty());
}

TEST_F(AdvancedSearchTest, TheFilterNeedsEveryWordAndAnyTagTheSearchTheWholeKeywordAndEveryTag) {
  const UuidBytes plan = addPlan("Preview plan");
  const UuidBytes parent = addTask("Milk", 13, 100);
  // As a sub-item of "Milk" this supplies the missing word: the filter finds "buy" and "milk"
  // across the nested pair, though neither content holds both.
  addTask("buy", 13, 150, std::nullopt, std::nullopt, parent);
  addTask("I will buy milk today", 13, 200);
  addTask("Buy Milk", std::nullopt, 300);
  addTask("milk, then buy bread", 16, 400);
  addPTask(plan, "buy milk preview", 16, 500);

  const SearchModel words{.keyword = "buy milk"};
  const std::vector<TaskWrapper> day13 =
      nestSubItems(data::GlobalOrdersDao(db).loadTasksOfDate(day(13), settings.timezone));
  EXPECT_EQ(contents(filterTaskWrappers(day13, words)),
            (std::vector<std::string>{"Milk", "I will buy milk today"}));
  std::vector<std::string> found = contentsOf(open(words));
  // Sorted because this check is about which tasks are found, not their order.
  std::sort(found.begin(), found.end());
  // Any date, one piece of one content, never a potential task.
  EXPECT_EQ(found, (std::vector<std::string>{"Buy Milk", "I will buy milk today"}));

  addTask("tagged a", 12, 100, std::nullopt, std::nullopt, std::nullopt, {"a"});
  addTask("tagged b", 12, 200, std::nullopt, std::nullopt, std::nullopt, {"b"});
  // The tags are stored in the opposite order to the query's, so the match must not depend on
  // order.
  addTask("tagged a and b", 12, 300, std::nullopt, std::nullopt, std::nullopt, {"b", "a"});
  addTask("tagged c", 12, 400, std::nullopt, std::nullopt, std::nullopt, {"c"});
  const SearchModel tags{.tags = std::vector<std::string>{"a", "b"}};
  EXPECT_EQ(contents(filterTaskWrappers(
                data::GlobalOrdersDao(db).loadTasksOfDate(day(12), settings.timezone), tags)),
            (std::vector<std::string>{"tagged a", "tagged b", "tagged a and b"}));
  // Of the three tasks the filter lets through for having a or b, only the one with both is found
  // by the search.
  EXPECT_EQ(contentsOf(open(tags)), std::vector<std::string>{"tagged a and b"});
}

}  // namespace
}  // namespace qm::engine
