#include "pages/plans/plantree.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <set>
#include <utility>

#include "engine/planoperations.h"
#include "engine/planproviders.h"
#include "engine/taskfilters.h"
#include "pages/common/commondialogs.h"
#include "pages/common/filterbanner.h"
#include "pages/common/listheader.h"
#include "pages/common/pageservices.h"
#include "pages/common/popupmenu.h"
#include "pages/common/qtext.h"
#include "pages/common/textlines.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/planlistmodel.h"
#include "pages/plans/planlistview.h"
#include "pages/plans/planrowdelegate.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Room below the rows of a selection list for the selection bar, and below a list for the
// page's floating add button.
constexpr int kSelectionBarRoom = ui::kHeaderHeight + 2 * ui::kGap16;
constexpr int kAddButtonRoom = ui::kListRowHeight + ui::kGap16;

}  // namespace

PlanTree::PlanTree(PageContext context, state::ProviderContainer& container, Input input,
                   QWidget* parent)
    : QWidget(parent), m_context(context), m_container(container), m_input(std::move(input)) {
  setObjectName(QStringLiteral("planTree"));
  m_view = new PlanListView(
      {.open = [this](int row) { open(row); },
       .toggle = [this](int row) { toggle(row); },
       .run = [this](int row, engine::RowAction action) { runAction(row, action); },
       .reorder = [this](int oldIndex, int newIndex) { reorder(oldIndex, newIndex); },
       .contextMenu = [this](int row, const QPoint& where) { showContextMenu(row, where); }});
  m_model = new PlanListModel(context.texts, m_input.selectionMode, m_view);
  m_view->setModel(m_model);
  m_view->setItemDelegate(new PlanRowDelegate(m_view));
  setFocusProxy(m_view);

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!m_input.selectionMode && !m_input.nested) {
    m_banner = new FilterBanner(context.texts, container);
    column->addWidget(m_banner);
  }
  column->addWidget(m_view);
  if (m_input.selectionMode) {
    column->addSpacing(kSelectionBarRoom);
  } else {
    m_footer = new ListHeader(context, container,
                              {.kind = ListHeaderKind::plan,
                               .title = engine::planTreeFooterText({}, context.texts),
                               .date = std::nullopt,
                               .askViewDate = {},
                               .bottomRoom = m_input.nested ? 0 : kAddButtonRoom});
    column->addWidget(m_footer);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (m_input.nested) {
    outer->addLayout(column);
  } else {
    column->setContentsMargins(0, ui::kGap8, 0, 0);
    column->addStretch(1);
    auto* scroll = makeControlsScrollArea("planTreeScroll", this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("planTreeContent"));
    content->setLayout(column);
    scroll->setWidget(content);
    outer->addWidget(scroll);
  }

  if (m_input.selectionMode) {
    m_selection = container.listen(
        engine::selectedPlansProvider,
        [this](const std::set<model::UuidBytes>& chosen) { m_model->setChosen(chosen); });
    m_model->setChosen(container.read(engine::selectedPlansProvider));
  }
}

void PlanTree::setPlans(std::vector<model::Plan> plans, const model::SearchModel& filter) {
  int current = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
  // The keyboard stays on its plan when plans come or go above it.
  std::optional<model::UuidBytes> currentPlan =
      current >= 0 ? std::optional<model::UuidBytes>(m_model->rowAt(current).plan.uuid)
                   : std::nullopt;
  if (m_movedPlan) {
    currentPlan = std::exchange(m_movedPlan, std::nullopt);
  }
  if (m_footer) {
    m_footer->setTitle(engine::planTreeFooterText(plans, m_context.texts));
    // The overview decides for its sections, one of which may be empty beside full ones.
    if (!m_input.nested) {
      m_footer->setHint(plans.empty() && !engine::isActive(filter)
                            ? engine::planTreeEmptyHint(m_context.texts)
                            : std::string());
    }
  }
  m_model->setPlans(std::move(plans), m_container.read(services::dateLocaleNamesProvider));
  m_view->setReorderable(!m_input.selectionMode && !engine::isActive(filter));
  m_view->updateGeometry();
  if (currentPlan && m_model->rowOfPlan(*currentPlan) >= 0) {
    current = m_model->rowOfPlan(*currentPlan);
  }
  if (current >= 0 && current < m_model->rowCount()) {
    m_view->setCurrentIndex(m_model->index(current));
  } else if (m_view->hasFocus()) {
    // The rows came after the focus (the page focuses its list while it loads).
    m_view->ensureCurrentRow();
  }
}

bool PlanTree::isReorderable() const {
  return m_view->isReorderable();
}

const model::Plan* PlanTree::planAt(int row) const {
  if (row < 0 || row >= m_model->rowCount()) {
    return nullptr;
  }
  return &m_model->rowAt(row).plan;
}

void PlanTree::open(int row) {
  const model::Plan* plan = planAt(row);
  if (plan && m_input.open) {
    const model::Plan chosen = *plan;
    runPageAction(m_context, "Opening a plan", [&] { m_input.open(chosen); });
  }
}

void PlanTree::toggle(int row) {
  const model::Plan* plan = planAt(row);
  if (!plan || !m_input.selectionMode) {
    return;
  }
  const model::UuidBytes uuid = plan->uuid;
  runPageAction(m_context, "Choosing a plan", [&] {
    std::set<model::UuidBytes> next = m_container.read(engine::selectedPlansProvider);
    if (next.erase(uuid) == 0) {
      next.insert(uuid);
    }
    m_container.notifier(engine::selectedPlansProvider).set(std::move(next));
  });
}

void PlanTree::runAction(int row, engine::RowAction action) {
  const model::Plan* plan = planAt(row);
  if (!plan || m_input.selectionMode) {
    return;
  }
  const model::UuidBytes uuid = plan->uuid;
  if (action != engine::RowAction::purge) {
    act(uuid, action);
    return;
  }
  // Whichever door it comes through (the row's menu, its button, the Delete key), a purge asks
  // as the editor's "Del Forever" does: the menu opens on it in the trash.
  QPointer<PlanTree> self(this);
  confirmDeleteForever(m_context.dialogs, m_context.texts, namingText(plan->behavior()),
                       [self, uuid] {
                         // The rows may have changed while the question was open.
                         if (self && self->m_model->rowOfPlan(uuid) >= 0) {
                           self->act(uuid, engine::RowAction::purge);
                         }
                       });
}

void PlanTree::act(const model::UuidBytes& uuid, engine::RowAction action) {
  // A failure (the limit for Restore, a plan gone meanwhile for Copy) is said; the list stays.
  runPageAction(m_context, "A plan row's action",
                [&] { PageServices(m_container).plans().runRowAction(action, uuid); });
}

void PlanTree::reorder(int oldIndex, int newIndex) {
  if (!isReorderable() || oldIndex < 0 || newIndex < 0) {
    return;
  }
  const std::vector<model::Plan> shown = m_model->plans();
  runPageAction(m_context, "Moving a plan", [&] {
    // The moved plan keeps the keyboard's place once the list follows the stream.
    if (static_cast<std::size_t>(oldIndex) < shown.size()) {
      m_movedPlan = shown[static_cast<std::size_t>(oldIndex)].uuid;
    }
    try {
      PageServices(m_container)
          .plans()
          .move(shown, static_cast<std::size_t>(oldIndex), static_cast<std::size_t>(newIndex));
    } catch (...) {
      // A move that failed brings no list to place the keyboard in.
      m_movedPlan.reset();
      throw;
    }
    const int landed = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (landed >= 0 && landed < m_model->rowCount()) {
      m_view->setCurrentIndex(m_model->index(landed));
    }
  });
}

void PlanTree::showContextMenu(int row, const QPoint& globalPosition) {
  const model::Plan* plan = planAt(row);
  if (!plan || m_input.selectionMode) {
    return;
  }
  const model::UuidBytes uuid = plan->uuid;
  popupMenuOf<engine::RowActionEntry, engine::RowAction>(
      this, m_menu, QStringLiteral("planRowMenu"), m_model->rowAt(row).state.actions,
      &engine::RowActionEntry::action, globalPosition, [this, uuid](engine::RowAction action) {
        // The row may have moved since the menu opened: act on the plan, not the row.
        const int now = m_model->rowOfPlan(uuid);
        if (now >= 0) {
          runAction(now, action);
        }
      });
}

}  // namespace qm::pages
