#pragma once

#include <QAbstractListModel>
#include <vector>

#include "pages/common/dialogpresenter.h"

namespace qm::pages {

// The rows of a list dialog: the text for display and whether the row is the current choice.
class SelectListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // IconRole: the row's glyph of the icon font as a number, 0 for none.
  enum Role { SelectedRole = Qt::UserRole + 1, IconRole };

  explicit SelectListModel(std::vector<ListDialogRow> rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<ListDialogRow> m_rows;
};

}  // namespace qm::pages
