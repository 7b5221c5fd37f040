#pragma once

#include <optional>
#include <vector>

#include "data/database.h"
#include "data/independenttasksdao.h"
#include "engine/searchstate.h"
#include "model/future.h"
#include "model/searchmodel.h"
#include "model/subscription.h"
#include "model/taskwrapper.h"
#include "state/asyncnotifier.h"
#include "state/ref.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The paged results of one search query (the family argument of advancedSearchProvider): the
// first page when built, each further page on loadMore, every page continuing right after the
// last item loaded. Only real tasks are searched, by the database, pages of 20. After a write to
// the tasks the pages loaded so far are read again, as many as there were, so a task deleted
// or changed from the results leaves them or shows its change.
class AdvancedSearchNotifier : public state::AsyncNotifier<SearchState> {
 public:
  using Cursor = data::IndependentTasksDao::SearchCursor;
  static constexpr std::size_t pageSize = data::IndependentTasksDao::searchPageSize;

  explicit AdvancedSearchNotifier(model::SearchModel model) : m_model(std::move(model)) {}

  // A query without criteria searches nothing: no items, notInSearch. Otherwise the first page;
  // its failure is the provider's error.
  model::Future<SearchState> build(state::Ref& ref) override;

  // Appends the next page, showing isLoadingMore while it loads. Does nothing unless the state
  // has data with hasMore and no load running. When the page cannot be read the results stay as
  // they were (previous pages, isLoadingMore false, hasMore true so it can be asked again) and
  // the failure is rethrown for the caller to show.
  void loadMore();

  // The steps: one page after the cursor, and the cursor moved past a page (an empty page
  // leaves it).
  std::vector<model::TaskWrapper> fetchPage();
  void advanceCursor(const std::vector<model::TaskWrapper>& page);

  // The pages loaded so far read again: pages from the first until as many items as before are
  // listed or a page is short. Does nothing without data or while a further page loads.
  void reloadLoaded();

  const model::SearchModel& model() const { return m_model; }
  const std::optional<Cursor>& cursor() const { return m_cursor; }

 private:
  model::SearchModel m_model;
  data::AppDatabase* m_database = nullptr;
  std::optional<Cursor> m_cursor;
  model::Subscription m_changes;
  // The task table's mark when the loaded pages were read: a watch turn under the same mark has
  // nothing new to read.
  std::optional<data::Database::ChangeMark> m_readMark;
};

}  // namespace qm::engine
