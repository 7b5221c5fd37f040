#pragma once

#include <QWidget>
#include <optional>

#include "engine/searchstate.h"
#include "model/searchmodel.h"
#include "model/subscription.h"
#include "state/asyncvalue.h"

class QLabel;
class QPushButton;

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

class BusyIndicator;
class DayTaskList;

// The results of the search page's query (searchProvider), a page of 20 at a time: a progress
// ring while the first page loads, "Error: " and the failure, nothing at all for a query that
// searches nothing, "No results", or the total time taken, a task row per result (opened on a
// click or Enter, with the row menu but no done toggle) and "Load more" or "No more". A new query
// starts again at its first page.
class AdvancedSearchResults final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, failure, nothing, noResults, items };

  explicit AdvancedSearchResults(RouteContext& context, QWidget* parent = nullptr);

  Shown shown() const { return m_shown; }
  // The query whose results are shown.
  const model::SearchModel& query() const { return m_query; }
  // The failure or "No results".
  QLabel* messageLabel() const { return m_message; }
  // "Total Time" and the sum; hidden while the results took no time.
  QLabel* totalLabel() const { return m_total; }
  DayTaskList* list() const { return m_list; }
  // Hidden when there is no further page.
  QPushButton* loadMoreButton() const { return m_loadMore; }
  // "No more", hidden while a further page may exist.
  QLabel* noMoreLabel() const { return m_noMore; }

  // What "Load more" does: appends the next page; a failure shows "Error: …".
  void loadMore();

 signals:
  // The rows shown changed (a new query or state, a further page).
  void resultsChanged();

 private:
  void follow(const model::SearchModel& query);
  void showValue(const state::AsyncValue<engine::SearchState>& value);
  void showItems(const engine::SearchState& results);
  void showOnly(QWidget* state);

  RouteContext& m_context;
  model::SearchModel m_query;
  Shown m_shown = Shown::loading;
  QWidget* m_loading;
  QWidget* m_nothing;
  QLabel* m_message;
  QWidget* m_rows;
  QLabel* m_total;
  QWidget* m_totalGap;
  DayTaskList* m_list;
  QPushButton* m_loadMore;
  BusyIndicator* m_loadingMore;
  QLabel* m_noMore;
  model::Subscription m_listeningQuery;
  model::Subscription m_listeningResults;
};

}  // namespace qm::pages
