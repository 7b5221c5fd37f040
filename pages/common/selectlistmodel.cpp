/*
 * Serves a fixed list of dialog rows to a Qt view; the rows are set once in the constructor, so no
 * change signals are needed.
 */
#include "pages/common/selectlistmodel.h"

#include <utility>

#include "pages/common/qtext.h"

namespace qm::pages {

SelectListModel::SelectListModel(std::vector<ListDialogRow> rows, QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows)) {}

int SelectListModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no rows below an item, as Qt expects of a list model.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SelectListModel::data(const QModelIndex& index, int role) const {
  // Guards the vector access below: an invalid index or a row past the end gives an empty
  // QVariant.
  if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount()) {
    return {};
  }
  const ListDialogRow& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      return qs(row.text);
    case SelectedRole:
      return row.selected;
    case IconRole:
      return static_cast<int>(row.icon);
    default:
      return {};
  }
}

QHash<int, QByteArray> SelectListModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(SelectedRole, QByteArrayLiteral("selected"));
  return names;
}

}  // namespace qm::pages
