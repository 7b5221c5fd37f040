/*
 * Turns a day's tasks into list rows and brings a view from one set of rows to the next in small
 * steps instead of a reset. New items, a new choice and a change in notifications all take the
 * same path: rowsFor works out the next rows and which old ones can be kept, then replaceRows
 * compares the keys, applies moves, removals and insertions, and redraws what changed. Rows hold
 * pointers to items inside m_layout, so a layout may be replaced only once the rows point into its
 * successor.
 */
#include "pages/tasks/daylistmodel.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/daylist.h"
#include "engine/rowdiff.h"
#include "pages/common/qtext.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The leading "b" or "t" gives a task shown both as a banner and in the list two different keys,
// and keeps them apart from the two fixed ones, which start with "f". Items without a uuid all get
// the same key here; rowsFor tells them apart.
std::string rowKey(engine::DayListRowKind kind, const model::TaskWrapper* item) {
  switch (kind) {
    case engine::DayListRowKind::filterBanner:
      return "filter";
    case engine::DayListRowKind::footer:
      return "footer";
    case engine::DayListRowKind::banner:
    case engine::DayListRowKind::task:
      break;
  }
  const model::UuidBytes uuid =
      item ? item->uuidOrNone().value_or(model::UuidBytes()) : model::UuidBytes();
  const auto& bytes = uuid.bytes();
  std::string key(kind == engine::DayListRowKind::banner ? "b" : "t");
  key.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return key;
}

}  // namespace

DayListModel::DayListModel(const services::AppLocalizations& texts, bool selectionMode,
                           QObject* parent)
    : QAbstractListModel(parent), m_texts(texts), m_selectionMode(selectionMode) {}

void DayListModel::setItems(const std::vector<model::TaskWrapper>& items, bool filterActive) {
  // The rows point into the layout: the old one stays until the rows point into the new one.
  engine::DayListLayout next;
  // Compact lists and search results show the items in the given order, without banners or footer,
  // and filterActive has no effect on them.
  if (m_compact || m_asSearchResult) {
    next.listItems = items;
    next.rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      next.rows.push_back({engine::DayListRowKind::task, i});
    }
  } else {
    next = engine::layoutDayList(items, m_selectionMode, filterActive, m_texts);
  }
  replaceRows(rowsFor(next));
  // Moving hands over the item storage without relocating the items, so the pointers just put in
  // the rows stay valid; after a copy they would point into next, which ends with this function.
  m_layout = std::move(next);
}

void DayListModel::setNotificationsAvailable(bool available) {
  if (available == m_notificationsAvailable) {
    return;
  }
  m_notificationsAvailable = available;
  // Availability goes into a row's state but not into the comparison in rowsFor, so without this
  // flag equal items would keep their old state.
  m_redrawAll = true;
  replaceRows(rowsFor(m_layout));
  m_redrawAll = false;
}

// The new set must be in place before rowsFor compares each row's check mark with it. Going from
// {A} to {A, B} in selection mode works out only B's row again.
void DayListModel::setChosen(std::set<model::UuidBytes> chosen) {
  m_chosen = std::move(chosen);
  replaceRows(rowsFor(m_layout));
}

int DayListModel::rowOfKind(engine::DayListRowKind kind) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].kind == kind) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Passes over banners, so a task shown only as a banner gives -1, as does a uuid that is not
// listed.
int DayListModel::rowOfItem(const model::UuidBytes& uuid) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    if (row.kind == engine::DayListRowKind::task && row.item && row.item->uuidOrNone() == uuid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The full working-out of a row, which rowsFor avoids where it can. The row stores the item's
// address, so the item must be one inside a layout, not a temporary.
DayListModel::Row DayListModel::taskRow(const model::TaskWrapper& item,
                                        engine::DayListRowKind kind) const {
  Row row;
  row.kind = kind;
  row.key = rowKey(kind, &item);
  row.item = &item;
  row.title = qs(engine::displayText(item));
  const engine::TaskRowSpec shown{.item = item,
                                  .selectionMode = m_selectionMode,
                                  .asSearchResult = m_asSearchResult,
                                  .compact = m_compact,
                                  .notificationsAvailable = m_notificationsAvailable};
  row.state = engine::taskRowState(shown, isChosen(item), m_texts);
  return row;
}

// An item without a uuid is never chosen.
bool DayListModel::isChosen(const model::TaskWrapper& item) const {
  const std::optional<model::UuidBytes> uuid = item.uuidOrNone();
  return uuid && m_chosen.count(*uuid) > 0;
}

// Returns three lists with one entry per new row: the row, whether it shows differently, and the
// old row it can take its text and state from. The model itself is not touched, so the views of
// the old keys hold throughout.
DayListModel::NextRows DayListModel::rowsFor(const engine::DayListLayout& layout) const {
  std::unordered_map<std::string_view, std::size_t> shown;
  shown.reserve(m_rows.size());
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    shown.emplace(m_rows[i].key, i);
  }
  NextRows next;
  // Reserved whole: the keys below point into the rows.
  next.rows.reserve(layout.rows.size());
  next.changed.reserve(layout.rows.size());
  next.keptFrom.reserve(layout.rows.size());
  std::unordered_set<std::string_view> keys;
  keys.reserve(layout.rows.size());
  for (const engine::DayListRow& at : layout.rows) {
    Row row;
    bool changed = true;
    std::size_t keptFrom = kNotKept;
    switch (at.kind) {
      case engine::DayListRowKind::banner:
      case engine::DayListRowKind::task: {
        const model::TaskWrapper& item = at.kind == engine::DayListRowKind::banner
                                             ? layout.bannerItems.at(at.index)
                                             : layout.listItems.at(at.index);
        // A row whose item is as it was keeps what was worked out for it: a change of one task
        // of a long day costs one row, not the day.
        std::string key = rowKey(at.kind, &item);
        const auto old = shown.find(key);
        // Reads the old item through its pointer, so the old layout must still be alive. The check
        // mark is compared apart from the item because it comes from m_chosen.
        if (!m_redrawAll && old != shown.end() && *m_rows[old->second].item == item &&
            m_rows[old->second].state.checked == (m_selectionMode && isChosen(item))) {
          row.kind = at.kind;
          row.key = std::move(key);
          row.item = &item;
          // Title and state stay empty in a kept row; replaceRows supplies them from the old row.
          keptFrom = old->second;
          changed = false;
        } else {
          row = taskRow(item, at.kind);
        }
        break;
      }
      case engine::DayListRowKind::filterBanner:
      case engine::DayListRowKind::footer:
        row.kind = at.kind;
        row.key = rowKey(at.kind, nullptr);
        if (at.kind == engine::DayListRowKind::footer) {
          row.title = qs(layout.footerText);
        }
        break;
    }
    // One item listed twice would give two rows one key; the later one is told apart by its
    // place, which is enough to keep the changes below well formed.
    if (keys.count(row.key) > 0) {
      // The row is not in the list yet, so the size is its own position: a second copy of an item
      // at position 5 gets "5" added to its key.
      row.key += std::to_string(next.rows.size());
    }
    const auto old = shown.find(row.key);
    // These rows have no item to compare, so the title decides; the filter banner's title is
    // always empty, so it counts as changed only when it is new.
    if (at.kind == engine::DayListRowKind::footer ||
        at.kind == engine::DayListRowKind::filterBanner) {
      changed = old == shown.end() || m_rows[old->second].title != row.title;
    }
    next.rows.push_back(std::move(row));
    // The view is taken from the row in its final place; one taken before the move would refer to
    // a string that has been emptied.
    keys.insert(next.rows.back().key);
    next.changed.push_back(changed);
    next.keptFrom.push_back(keptFrom);
  }
  return next;
}

// The order matters: compare the keys, save what is needed from old rows, move the rows about,
// fill them in, and only then announce changes.
void DayListModel::replaceRows(NextRows incoming) {
  std::vector<Row>& next = incoming.rows;
  const std::size_t newCount = next.size();
  std::vector<std::string_view> oldKeys;
  oldKeys.reserve(m_rows.size());
  for (const Row& row : m_rows) {
    oldKeys.emplace_back(row.key);
  }
  std::vector<std::string_view> newKeys;
  newKeys.reserve(newCount);
  for (const Row& row : next) {
    newKeys.emplace_back(row.key);
  }
  // The key views serve only this call; they go stale as soon as the operations below shift the
  // rows.
  const engine::RowDiff diff = engine::diffRows(oldKeys, newKeys, incoming.changed);

  // A kept row that does not stay in place is filled in now, while its old row can be found.
  for (std::size_t i = 0; i < newCount; ++i) {
    const std::size_t from = incoming.keptFrom[i];
    // This happens with an item listed twice. Say it stands at 2 and 5: both copies look up the
    // bare key and find old row 2, but the diff pairs the second with old row 5 or with none. Its
    // title and state are copied from row 2 now, and kNotKept makes it count as a complete row
    // from here on.
    if (from != kNotKept && diff.oldRows[i] != from) {
      next[i].title = m_rows[from].title;
      next[i].state = m_rows[from].state;
      incoming.keptFrom[i] = kNotKept;
    }
  }
  // Makes a fresh iterator for every use, since erasing and inserting invalidate earlier ones.
  const auto rowAt = [this](std::size_t row) {
    return m_rows.begin() + static_cast<std::ptrdiff_t>(row);
  };
  // A view may read the model between these steps. Rows not yet filled in still point into the old
  // layout, which setItems keeps until this function returns.
  for (const engine::RowOperation& operation : diff.operations) {
    const auto first = static_cast<int>(operation.first);
    const auto last = static_cast<int>(operation.last);
    switch (operation.kind) {
      case engine::RowOperation::Kind::move:
        beginMoveRows(QModelIndex(), first, last, QModelIndex(),
                      static_cast<int>(operation.destination));
        // The destination is the row before which the block goes, counted before the move, as Qt
        // counts it. With A B C D E, moving row 1 to 4 rotates B C D into C D B and gives A C D B
        // E; moving row 3 to 1 takes the other branch and gives A D B C E.
        if (operation.destination > operation.last) {
          std::rotate(rowAt(operation.first), rowAt(operation.last + 1),
                      rowAt(operation.destination));
        } else {
          std::rotate(rowAt(operation.destination), rowAt(operation.first),
                      rowAt(operation.last + 1));
        }
        endMoveRows();
        break;
      case engine::RowOperation::Kind::remove:
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(rowAt(operation.first), rowAt(operation.last + 1));
        endRemoveRows();
        break;
      // The operation's first row is used both as the place in m_rows and as the position in next,
      // so insertions have to arrive with the positions of the new list.
      case engine::RowOperation::Kind::insert: {
        beginInsertRows(QModelIndex(), first, last);
        // Moved in whole: the loop below leaves them as they are.
        const auto from = next.begin() + static_cast<std::ptrdiff_t>(operation.first);
        const auto to = next.begin() + static_cast<std::ptrdiff_t>(operation.last + 1);
        m_rows.insert(rowAt(operation.first), std::make_move_iterator(from),
                      std::make_move_iterator(to));
        endInsertRows();
        break;
      }
      case engine::RowOperation::Kind::change:
        // After the rows are filled in below.
        break;
    }
  }
  // Every row now stands where the new list has it; the rows that stayed or moved take what the
  // new list has for them (the rows just inserted have it already).
  for (std::size_t i = 0; i < newCount; ++i) {
    // A row without an old partner was moved out of next by its insertion; assigning it again
    // would overwrite the good row with an emptied one.
    if (!diff.oldRows[i]) {
      continue;
    }
    // Assigning a kept row whole would blank its title and state, which were never filled in on
    // the new side.
    if (incoming.keptFrom[i] != kNotKept) {
      // The row of the same key, as it was: only its item moved to the new layout.
      m_rows[i].item = next[i].item;
    } else {
      m_rows[i] = std::move(next[i]);
    }
  }
  // What shows differently is redrawn, in runs.
  for (const engine::RowOperation& operation : diff.operations) {
    // Comes last because a view may fetch the data at once on this signal. The positions are those
    // of the finished list.
    if (operation.kind == engine::RowOperation::Kind::change) {
      emit dataChanged(index(static_cast<int>(operation.first)),
                       index(static_cast<int>(operation.last)));
    }
  }
}

int DayListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return row.title;
    case KindRole:
      return static_cast<int>(row.kind);
    case UuidRole: {
      // The filter banner and the footer have no item, so this role and the other item roles give
      // an invalid value for them.
      if (!row.item) {
        return {};
      }
      const std::optional<model::UuidBytes> uuid = row.item->uuidOrNone();
      if (!uuid) {
        return {};
      }
      // Copies the bytes, so the value stays good after the row or its layout is replaced.
      return QByteArray(reinterpret_cast<const char*>(uuid->bytes().data()),
                        static_cast<qsizetype>(uuid->bytes().size()));
    }
    case DoneRole:
      return row.item ? QVariant(row.item->isDone()) : QVariant();
    case DeletedRole:
      return row.item ? QVariant(row.item->isDeleted()) : QVariant();
    case PotentialRole:
      return row.item ? QVariant(row.item->isPTask()) : QVariant();
    case ChosenRole:
      return row.item ? QVariant(m_selectionMode && row.state.checked) : QVariant();
    // Duration comes before start, and the dot appears only when both are there; a row with
    // neither gives an empty string rather than an invalid value.
    case SubtitleRole: {
      QStringList spans;
      if (row.state.durationText) {
        spans << qs(*row.state.durationText);
      }
      if (row.state.startText) {
        spans << qs(*row.state.startText);
      }
      return spans.join(QStringLiteral(" · "));
    }
    default:
      return {};
  }
}

Qt::ItemFlags DayListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  // Only task rows take the keyboard's current row; the others are not items one acts on.
  return row.kind == engine::DayListRowKind::task ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                  : Qt::ItemIsEnabled;
}

QHash<int, QByteArray> DayListModel::roleNames() const {
  // Starts from the base class's names so that the standard roles can still be reached by name.
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(KindRole, "kind");
  names.insert(UuidRole, "uuid");
  names.insert(DoneRole, "done");
  names.insert(DeletedRole, "deleted");
  names.insert(PotentialRole, "potential");
  names.insert(ChosenRole, "chosen");
  names.insert(SubtitleRole, "subtitle");
  return names;
}

}  // namespace qm::pages
