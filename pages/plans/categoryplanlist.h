#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/plan.h"
#include "model/subscription.h"
#include "model/uuidbytes.h"
#include "pages/common/pagecontext.h"
#include "pages/plans/loadstates.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class CategorySectionHeader;
class FilterBanner;
class PlanTree;

// The plans overview: the filter banner while a filter is active, then "Uncategorized" with the
// plans without category and a section per category with its plans, each a nested plan list
// under its title, all in one scrolling column. It follows combinedProvider and the filter: a
// busy ring while loading, the failure in the error colour.
class CategoryPlanList final : public QWidget {
  Q_OBJECT

 public:
  struct Section {
    std::optional<model::UuidBytes> category;
    CategorySectionHeader* header;
    PlanTree* tree;
  };

  CategoryPlanList(PageContext context, state::ProviderContainer& container,
                   std::function<void(const model::Plan&)> open, QWidget* parent = nullptr);

  const std::vector<Section>& sections() const { return m_sections; }
  FilterBanner* filterBanner() const { return m_banner; }
  QLabel* errorLabel() const { return m_states.error; }
  bool isLoading() const;
  bool isShowingError() const;

 private:
  void follow();

  PageContext m_context;
  state::ProviderContainer& m_container;
  std::function<void(const model::Plan&)> m_open;
  LoadStates m_states;
  QWidget* m_content;
  QVBoxLayout* m_column;
  FilterBanner* m_banner;
  // The categories the sections were made for: their uuids and names.
  std::vector<std::pair<model::UuidBytes, std::string>> m_shown;
  std::vector<Section> m_sections;
  model::Subscription m_combined;
  model::Subscription m_filter;
};

}  // namespace qm::pages
