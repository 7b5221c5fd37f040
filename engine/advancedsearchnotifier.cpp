/*
 * Runs a task search page by page and keeps the loaded results current while the task table
 * changes. Building it fetches the first page and starts a watch on the table; loading more
 * appends the page after the cursor; a change makes the watch read the loaded range again from the
 * start. The cursor must match the end of the shown results, and the change mark tells the watch
 * whether the table has moved since they were read.
 */
#include "engine/advancedsearchnotifier.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "data/independenttasks.h"
#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "model/errors.h"
#include "model/logger.h"

namespace qm::engine {

model::Future<SearchState> AdvancedSearchNotifier::build(state::Ref& ref) {
  m_database = ref.watch(databaseProvider);
  m_cursor.reset();
  m_changes.cancel();
  if (!isActive(m_model)) {
    return model::Future<SearchState>::ready(ref.scheduler(), SearchState{.notInSearch = true});
  }
  try {
    // Taken before the page is read: a write after this point makes the marks differ and leads to
    // a reload, while a mark taken later could hide it.
    m_readMark = m_database->changeMark(std::string(data::IndependentTasks::sqlName));
    std::vector<model::TaskWrapper> page = fetchPage();
    advanceCursor(page);
    // A full page is the only hint that more may follow. If the results end exactly on a page
    // boundary, the next load returns an empty page and clears hasMore.
    const bool full = page.size() == pageSize;
    // The watch's first run comes on a later turn: a write in between moved the mark and is not
    // missed, and without one the pages just read are not read again. A re-read that fails is
    // logged and the results stay as they were.
    m_changes = m_database->watch(
        {std::string(data::IndependentTasks::sqlName)}, [] { return 0; },
        [this](int) {
          try {
            if (m_readMark && m_database->changeMark(
                                  std::string(data::IndependentTasks::sqlName)) == *m_readMark) {
              return;
            }
            reloadLoaded();
          } catch (const std::exception& e) {
            model::logWarning(std::string("Search results not read again: ") + e.what());
          }
        });
    ref.onDispose([this] { m_changes.cancel(); });
    return model::Future<SearchState>::ready(
        ref.scheduler(), SearchState{.items = std::move(page), .hasMore = full});
  } catch (...) {
    return model::Future<SearchState>::failed(ref.scheduler(), std::current_exception());
  }
}

void AdvancedSearchNotifier::loadMore() {
  const state::AsyncValue<SearchState> current = state();
  if (!current.hasData()) {
    return;
  }
  const SearchState before = *current.value();
  if (!before.hasMore || before.isLoadingMore) {
    return;
  }
  SearchState loading = before;
  loading.isLoadingMore = true;
  setState(state::AsyncValue<SearchState>::data(loading));

  std::vector<model::TaskWrapper> page;
  try {
    page = fetchPage();
    // The cursor moves only after the fetch succeeded, so a retry after a failed fetch asks for
    // the same page.
    advanceCursor(page);
  } catch (...) {
    // The pages loaded so far stay, and the button is offered again instead of loading forever.
    setState(state::AsyncValue<SearchState>::data(before));
    throw;
  }
  SearchState next = before;
  const bool full = page.size() == pageSize;
  next.items.insert(next.items.end(), page.begin(), page.end());
  next.hasMore = full;
  next.isLoadingMore = false;
  setState(state::AsyncValue<SearchState>::data(std::move(next)));
}

void AdvancedSearchNotifier::reloadLoaded() {
  const state::AsyncValue<SearchState> current = state();
  if (!current.hasData() || current.value()->isLoadingMore || current.value()->notInSearch) {
    return;
  }
  const std::size_t loaded = current.value()->items.size();
  const std::optional<Cursor> before = m_cursor;
  const data::Database::ChangeMark reading =
      m_database->changeMark(std::string(data::IndependentTasks::sqlName));
  m_cursor.reset();
  SearchState next;
  bool full = false;
  try {
    // Reads at least one page, so a search that had no results can gain some. If a page held 20
    // and 45 items were loaded, it would read up to three pages and show as many as 60.
    do {
      std::vector<model::TaskWrapper> page = fetchPage();
      advanceCursor(page);
      full = page.size() == pageSize;
      next.items.insert(next.items.end(), page.begin(), page.end());
    } while (full && next.items.size() < loaded);
  } catch (...) {
    // The old results stay on show, so the cursor that belongs to their end must come back with
    // them.
    m_cursor = before;
    throw;
  }
  next.hasMore = full;
  // Set only after every page was read; after a failure the old mark stays, and the next
  // notification tries again.
  m_readMark = reading;
  if (next != *current.value()) {
    setState(state::AsyncValue<SearchState>::data(std::move(next)));
  }
}

std::vector<model::TaskWrapper> AdvancedSearchNotifier::fetchPage() {
  if (!m_database) {
    throw model::StateError("The search is not built yet");
  }
  return data::IndependentTasksDao(*m_database).searchTasks(m_cursor, m_model);
}

void AdvancedSearchNotifier::advanceCursor(const std::vector<model::TaskWrapper>& page) {
  // An empty page has no last item to continue from, so the cursor stays where it was.
  if (!page.empty()) {
    m_cursor = Cursor::after(page.back());
  }
}

}  // namespace qm::engine
