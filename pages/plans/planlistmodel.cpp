/*
 * Turns a list of plans into rows that a Qt item view can draw, each row pairing a copy of the
 * plan with the display state computed from it. Both setters return early on unchanged input;
 * otherwise they store it first and then rebuild the rows, because a state depends on the plan,
 * the date names, the chosen uuids and the selection mode together. m_rows keeps the order and
 * length of m_plans, so an index found in one is valid in the other. The texts are held by
 * reference and must outlive the model.
 */
#include "pages/plans/planlistmodel.h"

#include <QStringList>
#include <utility>

#include "pages/common/qtext.h"
#include "services/applocalizations.h"

namespace qm::pages {

PlanListModel::PlanListModel(const services::AppLocalizations& texts, bool selectionMode,
                             QObject* parent)
    : QAbstractListModel(parent), m_texts(texts), m_selectionMode(selectionMode) {}

std::vector<PlanListModel::Row> PlanListModel::buildRows() const {
  std::vector<Row> rows;
  rows.reserve(m_plans.size());
  for (const model::Plan& plan : m_plans) {
    const bool chosen = m_chosen.contains(plan.uuid);
    rows.push_back({plan, engine::planRowState(plan, m_selectionMode, chosen, m_texts, m_names)});
  }
  return rows;
}

void PlanListModel::setPlans(std::vector<model::Plan> plans, model::DateLocaleNames names) {
  if (plans == m_plans && names == m_names) {
    return;
  }
  // At most a hundred live plans and the trash: a reset is as cheap as row moves.
  beginResetModel();
  m_plans = std::move(plans);
  m_names = std::move(names);
  m_rows = buildRows();
  endResetModel();
}

void PlanListModel::setChosen(std::set<model::UuidBytes> chosen) {
  if (chosen == m_chosen) {
    return;
  }
  m_chosen = std::move(chosen);
  m_rows = buildRows();
  // The same plans stay in the same places, so views hear of changed data and not of a reset.
  // index(rowCount() - 1) needs at least one row.
  if (!m_rows.empty()) {
    emit dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
  }
}

int PlanListModel::rowOfPlan(const model::UuidBytes& uuid) const {
  for (std::size_t i = 0; i < m_plans.size(); ++i) {
    if (m_plans[i].uuid == uuid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int PlanListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is itself a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant PlanListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  const engine::PlanRowState& state = row.state;
  switch (role) {
    case Qt::DisplayRole:
      return qs(state.title);
    case StatusRole:
      return qs(state.status);
    case DurationRole:
      return state.durationText ? QVariant(qs(*state.durationText)) : QVariant();
    case TagsRole:
      return state.tagsText ? QVariant(qs(*state.tagsText)) : QVariant();
    case StruckThroughRole:
      return state.struckThrough;
    case HalfStrengthRole:
      return state.halfStrength;
    case ChosenRole:
      return state.chosen;
    case ActionsRole: {
      QStringList labels;
      for (const engine::RowActionEntry& action : state.actions) {
        labels << qs(action.label);
      }
      return labels;
    }
    case UuidRole:
      return qs(row.plan.uuid.toRouteId());
    default:
      return {};
  }
}

}  // namespace qm::pages
