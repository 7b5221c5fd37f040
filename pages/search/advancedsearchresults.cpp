#include "pages/search/advancedsearchresults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "engine/daylist.h"
#include "engine/providers.h"
#include "model/compactduration.h"
#include "pages/common/busyindicator.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "pages/tasks/taskitemdetail.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

QLabel* centredMessage(std::string_view objectName, QWidget* parent) {
  QLabel* label = makeLabel(QString(), TypeRole::body, objectName, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setContentsMargins(ui::kPageMargin, ui::kGap24, ui::kPageMargin, ui::kGap24);
  return label;
}

}  // namespace

AdvancedSearchResults::AdvancedSearchResults(RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("advancedSearchResults"));
  const services::AppLocalizations& texts = context.page.texts;
  // One state shows at a time; a hidden one takes no room (the rows of an earlier query keep
  // no height once "No results" shows).
  auto* states = new QVBoxLayout(this);
  states->setContentsMargins(0, 0, 0, 0);
  states->setSpacing(0);

  m_loading = new QWidget(this);
  m_loading->setObjectName(QStringLiteral("searchResultsLoading"));
  auto* loadingLayout = new QVBoxLayout(m_loading);
  loadingLayout->addWidget(new BusyIndicator(ui::kPlaceholderIconSize, m_loading), 0,
                           Qt::AlignCenter);
  states->addWidget(m_loading, 1);

  m_nothing = new QWidget(this);
  m_nothing->setObjectName(QStringLiteral("searchResultsNothing"));
  states->addWidget(m_nothing, 1);

  m_message = centredMessage("searchResultsMessage", this);
  // The texts of the results lie on plates of their own, as large as they are: the page may
  // show a background image.
  putOnPlate(m_message);
  states->addWidget(m_message, 1, Qt::AlignCenter);

  m_rows = new QWidget(this);
  m_rows->setObjectName(QStringLiteral("searchResultsRows"));
  auto* column = new QVBoxLayout(m_rows);
  column->setContentsMargins(0, 0, 0, ui::kGap16);
  column->setSpacing(0);
  m_total = makeLabel(QString(), TypeRole::label, "searchTotalTime", m_rows);
  putOnPlate(m_total);
  auto* totalRow = new QHBoxLayout();
  totalRow->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kGap8);
  totalRow->addWidget(m_total);
  totalRow->addStretch(1);
  column->addLayout(totalRow);
  m_totalGap = new QWidget(m_rows);
  m_totalGap->setObjectName(QStringLiteral("searchTotalGap"));
  m_totalGap->setFixedHeight(ui::kGap8);
  column->addWidget(m_totalGap);

  DayTaskList::Input input;
  RouteContext* route = &context;
  input.openItem = [route](const model::TaskWrapper& item) { showTaskItemDetail(*route, item); };
  m_list = new DayTaskList(context.page, context.container, std::move(input), m_rows);
  m_list->setObjectName(QStringLiteral("searchResultsList"));
  m_list->listGivenItems();
  column->addWidget(m_list);

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, 0);
  m_loadMore =
      makeButton(qs(texts.pick("加载更多", "Load more")), "text", "searchLoadMore", m_rows);
  // While a page loads the button shows the ring in place of its label.
  auto* inButton = new QHBoxLayout(m_loadMore);
  inButton->setContentsMargins(0, 0, 0, 0);
  m_loadingMore = new BusyIndicator(ui::kRowIconSize, m_loadMore);
  m_loadingMore->hide();
  inButton->addWidget(m_loadingMore, 0, Qt::AlignCenter);
  // Enter presses it as Space does, though it lies in no dialog.
  m_loadMore->setAutoDefault(true);
  connect(m_loadMore, &QPushButton::clicked, this, [this] { loadMore(); });
  m_noMore =
      makeLabel(qs(texts.pick("没有更多了", "No more")), TypeRole::caption, "searchNoMore", m_rows);
  setStyleRole(m_noMore, "muted");
  putOnPlate(m_noMore);
  putOnPlate(m_loadMore);
  footer->addStretch(1);
  footer->addWidget(m_loadMore);
  footer->addWidget(m_noMore);
  footer->addStretch(1);
  column->addLayout(footer);
  column->addStretch(1);
  states->addWidget(m_rows, 1);
  showOnly(m_loading);

  runGuarded(
      "Following the search query",
      [this] {
        m_listeningQuery = m_context.container.listen(
            engine::searchProvider, [this](const model::SearchModel& query) {
              if (query != m_query) {
                runGuarded("Following the search query", [&] { follow(query); });
              }
            });
        follow(m_context.container.read(engine::searchProvider));
      },
      [this](std::exception_ptr error) {
        m_message->setText(qs(failureText(m_context.page.texts, error)));
        setStyleRole(m_message, "error");
        m_shown = Shown::failure;
        showOnly(m_message);
      });
}

void AdvancedSearchResults::showOnly(QWidget* state) {
  for (QWidget* each : {m_loading, m_nothing, static_cast<QWidget*>(m_message), m_rows}) {
    each->setVisible(each == state);
  }
}

void AdvancedSearchResults::follow(const model::SearchModel& query) {
  m_query = query;
  // Listening to the new query's results first lets the old ones go when nothing else holds
  // them; the new query builds its first page.
  const auto results = engine::advancedSearchProvider(query);
  m_listeningResults = m_context.container.listen(
      results, [this](const state::AsyncValue<engine::SearchState>& value) {
        runGuarded("Showing the search results", [&] { showValue(value); });
      });
  showValue(m_context.container.read(results));
}

void AdvancedSearchResults::showValue(const state::AsyncValue<engine::SearchState>& value) {
  if (value.hasData()) {
    const engine::SearchState& results = *value.value();
    if (results.notInSearch) {
      m_shown = Shown::nothing;
      showOnly(m_nothing);
    } else if (results.items.empty()) {
      m_message->setText(qs(m_context.page.texts.pick("无结果", "No results")));
      setStyleRole(m_message, "muted");
      m_shown = Shown::noResults;
      showOnly(m_message);
    } else {
      showItems(results);
    }
  } else if (value.hasError()) {
    // As every failure of the program reads, in the language shown.
    m_message->setText(qs(failureText(m_context.page.texts, value.exception())));
    setStyleRole(m_message, "error");
    m_shown = Shown::failure;
    showOnly(m_message);
  } else {
    m_shown = Shown::loading;
    showOnly(m_loading);
  }
  emit resultsChanged();
}

void AdvancedSearchResults::showItems(const engine::SearchState& results) {
  const model::Duration total = engine::totalEffectiveDuration(results.items);
  const bool timed = total > model::Duration::zero();
  if (timed) {
    m_total->setText(qs(m_context.page.texts.pick("总耗时", "Total Time") + " " +
                        model::formatDurationCompact(total)));
  }
  m_total->setVisible(timed);
  m_totalGap->setVisible(!timed);
  const int rowsBefore = m_list->model()->rowCount();
  m_list->setGivenItems(results.items);
  // The button is disabled while a page loads and hidden after the last one: the keyboard goes
  // to the last row it had, for Down to go on into the new rows, instead of wherever Qt sends
  // the focus of a control that is taken away.
  if (m_loadMore->hasFocus() && (results.isLoadingMore || !results.hasMore) && rowsBefore > 0) {
    QAbstractItemView* rows = m_list->view();
    rows->setCurrentIndex(m_list->model()->index(rowsBefore - 1));
    rows->setFocus(Qt::OtherFocusReason);
  }
  m_loadMore->setVisible(results.hasMore);
  m_loadMore->setEnabled(!results.isLoadingMore);
  m_loadMore->setText(
      results.isLoadingMore ? QString() : qs(m_context.page.texts.pick("加载更多", "Load more")));
  m_loadingMore->setVisible(results.isLoadingMore);
  m_noMore->setVisible(!results.hasMore);
  m_shown = Shown::items;
  showOnly(m_rows);
}

void AdvancedSearchResults::loadMore() {
  runPageAction(m_context.page, "Loading more search results", [this] {
    m_context.container.notifier(engine::advancedSearchProvider(m_query)).loadMore();
  });
}

}  // namespace qm::pages
