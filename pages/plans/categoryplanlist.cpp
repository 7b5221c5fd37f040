/*
 * Shows the plans overview as one scrolling column: the filter banner, a section for plans without
 * a category, then a section for each category, with a header over a nested PlanTree. The
 * constructor builds the frame and listens to the combined data and the filter; a change in either
 * runs follow, which reads both again. follow picks the loading, failure or content page, and
 * rebuilds the sections only when the categories themselves differ. Otherwise the existing trees
 * just receive new plans.
 */
#include "pages/plans/categoryplanlist.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "engine/planlistitems.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "engine/taskfilters.h"
#include "model/categorieswithplans.h"
#include "pages/common/busyindicator.h"
#include "pages/common/filterbanner.h"
#include "pages/common/listheader.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/categorysectionheader.h"
#include "pages/plans/plantree.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Room below the last section for the page's floating add button.
constexpr int kAddButtonRoom = ui::kListRowHeight + ui::kGap16;

}  // namespace

CategoryPlanList::CategoryPlanList(PageContext context, state::ProviderContainer& container,
                                   std::function<void(const model::Plan&)> open, QWidget* parent)
    : QWidget(parent), m_context(context), m_container(container), m_open(std::move(open)) {
  setObjectName(QStringLiteral("categoryPlanList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_states = makeLoadStates("categoryPlanList", this);
  layout->addWidget(m_states.stack);

  auto* scroll = makeControlsScrollArea("categoryPlanListScroll", m_states.stack);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  m_content = new QWidget(scroll);
  m_content->setObjectName(QStringLiteral("categoryPlanListContent"));
  m_column = new QVBoxLayout(m_content);
  m_column->setContentsMargins(0, ui::kGap8, 0, kAddButtonRoom);
  m_column->setSpacing(0);
  m_banner = new FilterBanner(context.texts, container, m_content);
  m_column->addWidget(m_banner);
  m_column->addStretch(1);
  scroll->setWidget(m_content);
  // follow selects this page by its index, 2, so nothing may be added to the stack between the
  // load states' own pages and this one.
  m_states.stack->addWidget(scroll);

  runGuarded(
      "Loading the plans overview",
      [this] {
        m_combined = m_container.listen(
            engine::combinedProvider, [this](const state::AsyncValue<model::CategoriesWithPlans>&) {
              runGuarded("The plans overview", [this] { follow(); });
            });
        m_filter = m_container.listen(engine::filterProvider, [this](const model::SearchModel&) {
          runGuarded("The plans overview's filter", [this] { follow(); });
        });
        // Fills the page from the current values instead of waiting for a first change. A failure
        // in this setup shows in the page through the handler below.
        follow();
      },
      [this](std::exception_ptr error) { m_states.showFailure(m_context.texts, error); });
}

bool CategoryPlanList::isLoading() const {
  return m_states.isLoading();
}

bool CategoryPlanList::isShowingError() const {
  return m_states.isShowingError();
}

void CategoryPlanList::follow() {
  const auto value = m_container.read(engine::combinedProvider);
  // Checked before the data, so an error is shown even if the value still carries data.
  if (value.hasError()) {
    m_states.showFailure(m_context.texts, value.exception());
    return;
  }
  if (!value.hasData()) {
    m_states.showLoading();
    return;
  }
  const model::CategoriesWithPlans& combined = *value.value();
  const model::SearchModel filter = m_container.read(engine::filterProvider);
  std::vector<std::pair<model::UuidBytes, std::string>> shown;
  for (const model::PlanCatg& category : combined.categories) {
    shown.emplace_back(category.uuid, category.name);
  }
  // Compares uuids, names and order. A new filter or changed plans alone keep the trees in place.
  // The check for no sections matters on the first load without categories: both lists are empty
  // and so equal, yet the uncategorized section still has to be made.
  if (shown != m_shown || m_sections.empty()) {
    // deleteLater destroys the widgets only after control is back in the event loop. Hiding them
    // now keeps the old sections from showing beside the new ones.
    for (const Section& section : m_sections) {
      section.header->hide();
      section.tree->hide();
      section.header->deleteLater();
      section.tree->deleteLater();
    }
    m_sections.clear();
    m_shown = shown;
    // The insert position is the last index, which the stretch holds. With just the banner and the
    // stretch the count is 2, so the header goes to 1; the count is then 3 and the tree goes to 2,
    // leaving the stretch last.
    const auto add = [this](std::optional<model::UuidBytes> category, const std::string& title) {
      auto* header = new CategorySectionHeader(title, m_content);
      auto* tree =
          new PlanTree(m_context, m_container,
                       {.selectionMode = false, .nested = true, .open = m_open}, m_content);
      // Before the stretch at the end.
      m_column->insertWidget(m_column->count() - 1, header);
      m_column->insertWidget(m_column->count() - 1, tree);
      m_sections.push_back({std::move(category), header, tree});
    };
    // Added whatever the categories are, so m_sections is never empty below and front() is valid.
    // It is also the section that gets the focus and the hint.
    add(std::nullopt, m_context.texts.pick("未分类", "Uncategorized"));
    for (const auto& [uuid, name] : m_shown) {
      add(uuid, name);
    }
    // Read before the proxy is set, because hasFocus answers for the proxy once there is one.
    const bool focused = hasFocus();
    setFocusProxy(m_sections.front().tree);
    // The page gave the focus to this list while it was still loading.
    if (focused) {
      m_sections.front().tree->setFocus(Qt::OtherFocusReason);
    }
  }
  bool none = true;
  for (const Section& section : m_sections) {
    // The key is the optional uuid, so the first section's empty one finds the plans without a
    // category. A category with no entry in the map gets an empty list, which also clears what its
    // tree showed before.
    const auto found = combined.plans.find(section.category);
    std::vector<model::Plan> plans =
        found == combined.plans.end() ? std::vector<model::Plan>() : found->second;
    // Counts the plans before the filter is applied and before they are moved away. If the filter
    // hides all of a section's plans, that section still counts as having some.
    none = none && plans.empty();
    section.tree->setPlans(engine::shownPlansOfGroup(std::move(plans), filter), filter);
  }
  // Without any plan the first section says how to add one; beside other plans an empty
  // section needs no advice.
  if (ListHeader* footer = m_sections.front().tree->footer()) {
    // Set on each run, so a hint from an earlier one goes away once there is a plan or an active
    // filter.
    footer->setHint(none && !engine::isActive(filter) ? engine::planTreeEmptyHint(m_context.texts)
                                                      : std::string());
  }
  m_states.stack->setCurrentIndex(2);
}

}  // namespace qm::pages
