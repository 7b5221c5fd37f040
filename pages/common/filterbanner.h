#pragma once

#include <QScrollArea>
#include <QString>
#include <vector>

#include "model/searchmodel.h"
#include "model/subscription.h"
#include "pages/common/querysource.h"

class QHBoxLayout;
class QToolButton;

namespace qm::services {
class AppLocalizations;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

// One chip of the filter banner, for tests and for the screenshot tool.
struct BannerChip {
  enum class Kind { plain, tag, warning };
  QString text;
  Kind kind = Kind::plain;
  friend bool operator==(const BannerChip&, const BannerChip&) = default;
};

// The chips that show the query, in banner order: plan, account, keyword, each tag, "Show
// Deleted" (warning colours), "Show Children".
std::vector<BannerChip> bannerChips(const services::AppLocalizations& texts,
                                    const model::SearchModel& query);

// The row that shows an active query as chips, followed by a button that resets it: above the
// day and plan lists the filter (filterProvider), in the search page's collapsed header the
// search (searchProvider), so that the button clears what the chips show. It scrolls sideways
// when the chips are wider than the page, and is hidden while the query is the default one.
class FilterBanner final : public QScrollArea {
  Q_OBJECT

 public:
  FilterBanner(const services::AppLocalizations& texts, state::ProviderContainer& container,
               QWidget* parent = nullptr);
  FilterBanner(const services::AppLocalizations& texts, state::ProviderContainer& container,
               const QuerySource& source, QWidget* parent = nullptr);

  const std::vector<BannerChip>& chips() const { return m_chips; }
  // None while the filter is inactive.
  QToolButton* clearButton() const;
  void clearFilter();

  QSize sizeHint() const override;

 private:
  void showQuery(const model::SearchModel& query);

  const services::AppLocalizations& m_texts;
  state::ProviderContainer& m_container;
  QuerySource m_source;
  QWidget* m_row;
  QHBoxLayout* m_layout;
  QToolButton* m_clear;
  std::vector<BannerChip> m_chips;
  model::Subscription m_listening;
};

}  // namespace qm::pages
