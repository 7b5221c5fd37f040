#pragma once

#include <QWidget>

#include "model/searchmodel.h"
#include "model/subscription.h"

class QGraphicsOpacityEffect;
class QLabel;

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

class FilterBanner;
class FilterBar;

// The collapsing header of the search page, pinned over the top of its results. At full height
// it shows the filter bar of the search query (Confirm makes the edited query the search's);
// as it shrinks the bar fades out (opacity 1 − t, t = shrink offset ÷ full height) and takes no
// pointer input once t > 0.6, when a bar of the compact height shows the banner of the query
// instead, whose close button clears the search. Above the bar a line names the plan and the
// account the query keeps (a search opened from a plan or an account), which the bar has no
// control for. Confirm searches again even with the query unchanged, from its first page. The
// filter bar is made anew when the query changes by value. The full height is 240, or the filter
// bar's height when that is more, so that the bar is never cut.
class CollapsingHeaderDelegate final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kExpandedHeight = 240;
  static constexpr int kCompactHeight = 60;
  static constexpr double kBannerFraction = 0.6;

  explicit CollapsingHeaderDelegate(RouteContext& context, QWidget* parent = nullptr);

  int maxExtent() const { return m_maxExtent; }
  int minExtent() const { return kCompactHeight; }
  int maxShrink() const { return m_maxExtent - kCompactHeight; }
  // How far the header is collapsed, 0 to maxShrink; the header is maxExtent − offset high.
  void setShrinkOffset(int offset);
  int shrinkOffset() const { return m_shrink; }
  double shrinkFraction() const;
  bool showsBanner() const { return shrinkFraction() > kBannerFraction; }

  FilterBar* filterBar() const { return m_bar; }
  FilterBanner* banner() const { return m_banner; }
  // The plan and account the query keeps; hidden when it keeps neither.
  QLabel* criteriaLabel() const { return m_criteria; }
  QWidget* compactBar() const { return m_compact; }
  double barOpacity() const;

  // Focus on the filter bar's keyword field.
  void focusKeyword();

 signals:
  // The full height changed (the tag chooser opened or closed, the width changed).
  void maxExtentChanged(int extent);
  // The filter bar was made anew (after every change of the query): its controls came last in
  // the window's Tab order.
  void filterBarRebuilt();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void makeFilterBar();
  void showCriteria();
  void layoutLayers();
  void applyShrink();

  RouteContext& m_context;
  model::SearchModel m_query;
  QWidget* m_barLayer;
  QGraphicsOpacityEffect* m_fade;
  QLabel* m_criteria;
  FilterBar* m_bar = nullptr;
  QWidget* m_compact;
  FilterBanner* m_banner;
  int m_maxExtent = kExpandedHeight;
  int m_shrink = 0;
  model::Subscription m_listening;
};

}  // namespace qm::pages
