#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "model/plan.h"
#include "model/subscription.h"
#include "model/uuidbytes.h"
#include "pages/common/pagecontext.h"
#include "pages/plans/loadstates.h"

class QLabel;
class QStackedWidget;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class PlanTree;

// The plans of one category (none: the plans without category) as one list, following
// plansOfCatgProvider: a busy ring while it loads, its failure in the error colour, else the
// list. In selection mode it lists every plan that is not deleted, whatever the filter says.
class CategoryPlansView final : public QWidget {
  Q_OBJECT

 public:
  CategoryPlansView(PageContext context, state::ProviderContainer& container,
                    std::optional<model::UuidBytes> category, bool selectionMode,
                    std::function<void(const model::Plan&)> open, QWidget* parent = nullptr);

  const std::optional<model::UuidBytes>& category() const { return m_category; }
  PlanTree* tree() const { return m_tree; }
  QLabel* errorLabel() const { return m_states.error; }
  bool isLoading() const;
  bool isShowingError() const;

 private:
  void follow();

  PageContext m_context;
  state::ProviderContainer& m_container;
  std::optional<model::UuidBytes> m_category;
  bool m_selectionMode;
  LoadStates m_states;
  PlanTree* m_tree;
  model::Subscription m_plans;
  model::Subscription m_filter;
};

}  // namespace qm::pages
