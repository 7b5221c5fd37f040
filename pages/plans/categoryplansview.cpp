/*
 * Shows one category's plans by keeping a plan tree in the same stack as the loading and error
 * pages. Two subscriptions, one on the plans and one on the filter, both lead to follow(), which
 * reads the current values from the container and picks the page to show. The constructor calls
 * follow() once itself, so the page fits the state without waiting for a change.
 */
#include "pages/plans/categoryplansview.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "engine/planproviders.h"
#include "engine/providers.h"
#include "pages/common/busyindicator.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/plantree.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

CategoryPlansView::CategoryPlansView(PageContext context, state::ProviderContainer& container,
                                     std::optional<model::UuidBytes> category, bool selectionMode,
                                     std::function<void(const model::Plan&)> open, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_container(container),
      m_category(std::move(category)),
      m_selectionMode(selectionMode) {
  setObjectName(QStringLiteral("categoryPlansView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_states = makeLoadStates("categoryPlans", this);
  layout->addWidget(m_states.stack);

  // Made before the subscriptions, because follow() hands plans to the tree.
  m_tree = new PlanTree(context, container,
                        {.selectionMode = selectionMode, .nested = false, .open = std::move(open)},
                        m_states.stack);
  m_states.stack->addWidget(m_tree);
  setFocusProxy(m_tree);

  // A failure while subscribing ends on the error page through the last argument.
  runGuarded(
      "Loading the plans of a category",
      [this] {
        // Category and selection mode must match the argument in follow(), or the view would
        // listen to one provider and read another.
        const auto provider =
            engine::plansOfCatgProvider(engine::PlansOfCatgArgument{m_category, m_selectionMode});
        m_plans = m_container.listen(provider,
                                     [this](const state::AsyncValue<std::vector<model::Plan>>&) {
                                       runGuarded("The plans of a category", [this] { follow(); });
                                     });
        // The tree takes the filter along with the plans, so a new filter needs another pass even
        // when the plans stay the same.
        m_filter = m_container.listen(engine::filterProvider, [this](const model::SearchModel&) {
          runGuarded("The plans' filter", [this] { follow(); });
        });
        follow();
      },
      [this](std::exception_ptr error) { m_states.showFailure(m_context.texts, error); });
}

bool CategoryPlansView::isLoading() const {
  return m_states.isLoading();
}

bool CategoryPlansView::isShowingError() const {
  return m_states.isShowingError();
}

void CategoryPlansView::follow() {
  const auto value = m_container.read(
      engine::plansOfCatgProvider(engine::PlansOfCatgArgument{m_category, m_selectionMode}));
  // Data is tested first: should a value hold both data and an error, the list stays on screen.
  if (value.hasData()) {
    m_tree->setPlans(*value.value(), m_container.read(engine::filterProvider));
    m_states.stack->setCurrentWidget(m_tree);
  } else if (value.hasError()) {
    m_states.showFailure(m_context.texts, value.exception());
  } else {
    m_states.showLoading();
  }
}

}  // namespace qm::pages
