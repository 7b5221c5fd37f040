#pragma once

#include <QAbstractListModel>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/daytaskrows.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The rows of a day task list: the banner items, the filter banner while a filter is active, a
// row per list item and the footer (selection mode: a row per item and nothing else). A new
// list arrives as row changes: rows whose key stays in place are updated in place, a block that
// moved, came or went is moved, inserted or removed (engine::diffRows), so the view keeps its
// scroll position, its current row and the widgets of the filter banner and footer rows.
class DayListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    // engine::DayListRowKind as an int.
    KindRole = Qt::UserRole + 1,
    // The item's uuid as its 16 bytes; none for the filter banner and the footer.
    UuidRole,
    DoneRole,
    DeletedRole,
    PotentialRole,
    // The selection toggle's state in selection mode.
    ChosenRole,
    // The second line as shown: "15min · 09:30"; empty when the row has none.
    SubtitleRole,
  };

  struct Row {
    engine::DayListRowKind kind = engine::DayListRowKind::task;
    // What tells one row from another across lists: the kind and the item's uuid.
    std::string key;
    // Into the layout; none for the filter banner and the footer.
    const model::TaskWrapper* item = nullptr;
    // The item's display content (its own, then its sub-items').
    QString title;
    engine::TaskRowState state;
  };

  DayListModel(const services::AppLocalizations& texts, bool selectionMode,
               QObject* parent = nullptr);

  // Shows a new list of the day's items.
  void setItems(const std::vector<model::TaskWrapper>& items, bool filterActive);
  // The uuids chosen in selection mode.
  void setChosen(std::set<model::UuidBytes> chosen);

  // Compact rows of a sub-item list: the task rows only, never dragged. Set before the first
  // list arrives.
  void setCompact(bool compact) { m_compact = compact; }
  bool compact() const { return m_compact; }
  // Rows of search results: the task rows only, never dragged, without done toggle or swipe
  // actions. Set before the first list arrives.
  void setAsSearchResult(bool asSearchResult) { m_asSearchResult = asSearchResult; }
  bool asSearchResult() const { return m_asSearchResult; }
  // Whether a stored reminder's clock is shown: not while reminders cannot reach the desktop.
  // A change redraws every row.
  void setNotificationsAvailable(bool available);

  bool selectionMode() const { return m_selectionMode; }
  const engine::DayListLayout& layout() const { return m_layout; }
  const Row& rowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
  // The row of the footer or of the filter banner; -1 when there is none.
  int rowOfKind(engine::DayListRowKind kind) const;
  // The row of the item with the uuid; -1 when it is not listed.
  int rowOfItem(const model::UuidBytes& uuid) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  struct NextRows {
    std::vector<Row> rows;
    // Whether each row shows differently from the row of its key before.
    std::vector<bool> changed;
    // For a row kept as it was, the index of its row now (kNotKept for the others): it is
    // filled in from there instead of copied, which a long day would pay for every row.
    std::vector<std::size_t> keptFrom;
  };
  static constexpr std::size_t kNotKept = static_cast<std::size_t>(-1);
  // The rows of a layout; an item as it was keeps its row.
  NextRows rowsFor(const engine::DayListLayout& layout) const;
  Row taskRow(const model::TaskWrapper& item, engine::DayListRowKind kind) const;
  bool isChosen(const model::TaskWrapper& item) const;
  void replaceRows(NextRows incoming);

  const services::AppLocalizations& m_texts;
  bool m_selectionMode;
  bool m_compact = false;
  bool m_asSearchResult = false;
  bool m_notificationsAvailable = true;
  // Set while every row is worked out again, none kept from before.
  bool m_redrawAll = false;
  std::set<model::UuidBytes> m_chosen;
  engine::DayListLayout m_layout;
  std::vector<Row> m_rows;
};

}  // namespace qm::pages
