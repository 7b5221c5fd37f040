#pragma once

#include <QAbstractListModel>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class DialogPresenter;

// The zone names that contain the search text, ignoring letter case, in their own order; all of
// them for an empty search.
std::vector<std::string> filterZoneNames(const std::vector<std::string>& names,
                                         std::string_view search);

// The rows of the zone picker: the names shown now, the current zone marked.
class ZoneListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { CurrentRole = Qt::UserRole + 1, NameRole };

  ZoneListModel(std::vector<std::string> names, std::optional<std::string> current,
                QObject* parent = nullptr);

  void setSearch(std::string_view search);
  const std::vector<std::string>& shown() const { return m_shown; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_shown;
  std::optional<std::string> m_current;
};

// "Select Timezone": a search field (focused at once) over every zone name of the database, the
// current one checked; a click or Enter on a name answers it, Enter in the search field the
// first name found. "Cancel" and Escape answer none.
void showTimezonePicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                        const std::optional<std::string>& current,
                        std::function<void(std::optional<std::string>)> answer,
                        const std::vector<std::string>* names = nullptr);

}  // namespace qm::pages
