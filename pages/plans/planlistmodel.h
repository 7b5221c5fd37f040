#pragma once

#include <QAbstractListModel>
#include <set>
#include <vector>

#include "engine/planlistitems.h"
#include "model/datelocalenames.h"
#include "model/plan.h"
#include "model/uuidbytes.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The plans of one plan list, one row each, with what each row draws as roles.
class PlanListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    // The title (the plan's current text) is the display text.
    StatusRole = Qt::UserRole + 1,
    DurationRole,
    TagsRole,
    StruckThroughRole,
    HalfStrengthRole,
    ChosenRole,
    // The labels of the row's actions, in order.
    ActionsRole,
    UuidRole,
  };

  struct Row {
    model::Plan plan;
    engine::PlanRowState state;
  };

  PlanListModel(const services::AppLocalizations& texts, bool selectionMode,
                QObject* parent = nullptr);

  // The plans in list order, the day and month names their trigger sentences use, and (in
  // selection mode) the chosen uuids.
  void setPlans(std::vector<model::Plan> plans, model::DateLocaleNames names);
  void setChosen(std::set<model::UuidBytes> chosen);

  bool selectionMode() const { return m_selectionMode; }
  const std::vector<model::Plan>& plans() const { return m_plans; }
  const Row& rowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
  // The row of the plan, -1 when it is not listed.
  int rowOfPlan(const model::UuidBytes& uuid) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<Row> buildRows() const;

  const services::AppLocalizations& m_texts;
  bool m_selectionMode;
  std::vector<model::Plan> m_plans;
  model::DateLocaleNames m_names;
  std::set<model::UuidBytes> m_chosen;
  std::vector<Row> m_rows;
};

}  // namespace qm::pages
