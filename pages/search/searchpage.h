#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>

class QScrollBar;

namespace qm::pages {
class PageHeader;
struct RouteContext;
}  // namespace qm::pages

namespace qm::pages {

class AdvancedSearchResults;
class CollapsingHeaderDelegate;

// The scrolling area of the search page. Moving the focus with Tab shows the focused control
// through the given reveal, which knows what the header covers.
class SearchScrollArea final : public QScrollArea {
  Q_OBJECT

 public:
  explicit SearchScrollArea(std::function<void(QWidget*)> reveal, QWidget* parent = nullptr);

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  std::function<void(QWidget*)> m_reveal;
};

// "/search": the top bar "Search" with the way back, over one scrolling area: the collapsing
// header with the filter bar (pinned; it shrinks as the results scroll up and floats back as
// soon as they scroll down again) and the results of the query. Escape goes back.
class SearchPage final : public QWidget {
  Q_OBJECT

 public:
  explicit SearchPage(RouteContext& context, QWidget* parent = nullptr);

  PageHeader* pageHeader() const { return m_pageHeader; }
  CollapsingHeaderDelegate* header() const { return m_header; }
  AdvancedSearchResults* results() const { return m_results; }
  QScrollArea* scrollArea() const { return m_scroll; }

  // Scrolls so that the rectangle (in the results' content) shows below the header, or, for a
  // control of the header, opens the header.
  void reveal(QWidget* widget);
  void revealRect(const QRect& contentRect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Tab goes down the page as it is drawn: the back button, the filter bar or the banner, the
  // results, "Load more".
  void orderTabs();
  void scrolled(int value);
  void placeHeader();
  void revealCurrentRow();

  RouteContext& m_context;
  PageHeader* m_pageHeader;
  SearchScrollArea* m_scroll;
  QWidget* m_content;
  QWidget* m_headerRoom;
  CollapsingHeaderDelegate* m_header;
  AdvancedSearchResults* m_results;
  int m_lastValue = 0;
  // A scroll made to show a row from above collapses the header, instead of letting it float
  // back over that row.
  bool m_collapseOnScroll = false;
};

}  // namespace qm::pages
