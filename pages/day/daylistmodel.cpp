/*
 * Turns a day's items into keyed rows for a list view, and reports changes as moves, removals,
 * insertions and redraws instead of a reset, so the view can keep its state for rows that stay.
 * New items are laid out by the engine and the layout is kept; a new choice rebuilds the rows from
 * that same layout. Both paths end in replaceRows(), which matches old and new rows by key and
 * then compares what they show. The roles in data() read the stored rows and compute no layout of
 * their own.
 */
#include "pages/day/daylistmodel.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "app/services/applocalizations.h"
#include "engine/daylist.h"
#include "pages/common/qtext.h"

namespace qm::pages {
namespace {

// The key says which row this is, not what it shows. The prefix keeps a banner and a task row of
// the same item apart, and neither can equal "filter" or "footer", which start with another
// letter. Items without a uuid all get the default one and so share a key.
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

// Decides whether a kept row is redrawn. Anything shown that can change while the item, title and
// check mark stay the same has to be added here, or the view keeps the old picture.
bool sameShown(const DayListModel::Row& a, const DayListModel::Row& b) {
  return a.item == b.item && a.title == b.title && a.state.checked == b.state.checked;
}

}  // namespace

DayListModel::DayListModel(const services::AppLocalizations& texts, bool selectionMode,
                           QObject* parent)
    : QAbstractListModel(parent), m_texts(texts), m_selectionMode(selectionMode) {}

void DayListModel::setItems(const std::vector<model::TaskWrapper>& items, bool filterActive) {
  m_layout = engine::layoutDayList(items, m_selectionMode, filterActive, m_texts);
  replaceRows(rowsFor(m_layout));
}

void DayListModel::setChosen(std::set<model::UuidBytes> chosen) {
  m_chosen = std::move(chosen);
  // The layout is unchanged, so all keys match and replaceRows() finds nothing to move, remove or
  // insert; it just redraws rows whose check mark changed.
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

int DayListModel::rowOfItem(const model::UuidBytes& uuid) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    // Banner rows are skipped, so an item shown in both places gives its task row. An item without
    // a uuid has an empty optional, which equals no uuid.
    if (row.kind == engine::DayListRowKind::task && row.item && row.item->uuidOrNone() == uuid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

DayListModel::Row DayListModel::taskRow(const model::TaskWrapper& item,
                                        engine::DayListRowKind kind) const {
  Row row;
  row.kind = kind;
  row.key = rowKey(kind, &item);
  row.item = item;
  row.title = qs(engine::displayText(item));
  const engine::TaskRowSpec spec{.item = item, .selectionMode = m_selectionMode};
  const std::optional<model::UuidBytes> uuid = item.uuidOrNone();
  // An item without a uuid cannot be in the chosen set, so it counts as not chosen.
  row.state = engine::taskRowState(spec, uuid && m_chosen.count(*uuid) > 0, m_texts);
  return row;
}

std::vector<DayListModel::Row> DayListModel::rowsFor(const engine::DayListLayout& layout) const {
  std::vector<Row> rows;
  rows.reserve(layout.rows.size());
  for (const engine::DayListRow& at : layout.rows) {
    switch (at.kind) {
      case engine::DayListRowKind::banner:
        // The index counts within the list that belongs to the row's kind, not within the rows.
        // at() throws if layout and lists disagree, instead of reading past the end.
        rows.push_back(taskRow(layout.bannerItems.at(at.index), at.kind));
        break;
      case engine::DayListRowKind::task:
        rows.push_back(taskRow(layout.listItems.at(at.index), at.kind));
        break;
      case engine::DayListRowKind::filterBanner:
      case engine::DayListRowKind::footer: {
        Row row;
        row.kind = at.kind;
        row.key = rowKey(at.kind, nullptr);
        if (at.kind == engine::DayListRowKind::footer) {
          row.title = qs(layout.footerText);
        }
        rows.push_back(std::move(row));
        break;
      }
    }
  }
  // Two rows of one item would share a key; the later one is told apart by its place, which
  // is enough to keep the changes below well formed.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Neighbours are compared, and the earlier one may already have its suffix: keys K, K, K
    // become K, K1, K.
    if (rows[i].key == rows[i - 1].key) {
      rows[i].key += std::to_string(i);
    }
  }
  return rows;
}

// Finds the equal rows at the head and the tail and treats what lies between as the changed block.
// From A B C to A C, head and tail are 1, so the old middle is 1 and the new middle 0: row 1 is
// removed and nothing is inserted.
void DayListModel::replaceRows(std::vector<Row> next) {
  const std::size_t oldCount = m_rows.size();
  const std::size_t newCount = next.size();
  std::size_t head = 0;
  while (head < oldCount && head < newCount && m_rows[head].key == next[head].key) {
    ++head;
  }
  std::size_t tail = 0;
  // The head is taken off both limits so that no row is counted twice. From A A to A the head is 1
  // and leaves no new row for the tail; the old middle is 1 and one row goes.
  while (tail < oldCount - head && tail < newCount - head &&
         m_rows[oldCount - 1 - tail].key == next[newCount - 1 - tail].key) {
    ++tail;
  }
  const std::size_t oldMiddle = oldCount - head - tail;
  const std::size_t newMiddle = newCount - head - tail;
  const auto at = static_cast<int>(head);

  // One row moved within the block that changed: the view moves it and keeps everything else.
  bool moved = false;
  // A move keeps the number of rows, and a block of one row holds two different keys, which is a
  // replacement and not a move.
  if (oldMiddle == newMiddle && oldMiddle >= 2) {
    const auto oldBegin = m_rows.begin() + static_cast<std::ptrdiff_t>(head);
    const auto newBegin = next.begin() + static_cast<std::ptrdiff_t>(head);
    const auto n = static_cast<std::ptrdiff_t>(oldMiddle);
    const auto keyEq = [](const Row& a, const Row& b) { return a.key == b.key; };
    // From A B C to B C A, the old first key is the new last one and the rest match shifted by one
    // place. Two swapped rows satisfy both tests and are reported as first to last.
    const bool firstToLast = oldBegin->key == (newBegin + n - 1)->key &&
                             std::equal(oldBegin + 1, oldBegin + n, newBegin, keyEq);
    const bool lastToFirst = (oldBegin + n - 1)->key == newBegin->key &&
                             std::equal(oldBegin, oldBegin + n - 1, newBegin + 1, keyEq);
    if (firstToLast || lastToFirst) {
      const int last = at + static_cast<int>(oldMiddle) - 1;
      if (firstToLast) {
        // Qt counts the destination in positions before the move. For a block at rows 1 to 3 the
        // first row goes before row 4, that is, behind row 3; last itself would name the place
        // before row 3.
        beginMoveRows(QModelIndex(), at, at, QModelIndex(), last + 1);
        std::rotate(oldBegin, oldBegin + 1, oldBegin + n);
      } else {
        beginMoveRows(QModelIndex(), last, last, QModelIndex(), at);
        std::rotate(oldBegin, oldBegin + n - 1, oldBegin + n);
      }
      endMoveRows();
      moved = true;
    }
  }
  if (!moved && oldMiddle > 0) {
    // Any other change of the block, including a larger reordering, takes out all its old rows
    // before the new ones go in at the same place. The rows must change between the begin and end
    // calls, which is when the view adjusts its indexes.
    beginRemoveRows(QModelIndex(), at, at + static_cast<int>(oldMiddle) - 1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(head),
                 m_rows.begin() + static_cast<std::ptrdiff_t>(head + oldMiddle));
    endRemoveRows();
  }
  if (!moved && newMiddle > 0) {
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(newMiddle) - 1);
    // The rows are copied, not moved, because the loop below still reads every entry of next.
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(head),
                  next.begin() + static_cast<std::ptrdiff_t>(head),
                  next.begin() + static_cast<std::ptrdiff_t>(head + newMiddle));
    endInsertRows();
  }
  // Every row now stands where the new list has it; what shows differently is redrawn, in runs.
  // The rows just inserted are drawn anew anyway.
  const std::size_t freshEnd = moved ? head : head + newMiddle;
  int runStart = -1;
  // The loop goes one step past the last row to close a run that reaches the end: with 5 rows of
  // which 2 to 4 changed, the step at 5 reports 2 to 4.
  for (std::size_t i = 0; i <= newCount; ++i) {
    const bool fresh = i >= head && i < freshEnd;
    // This has to be compared before the old row is overwritten just below.
    const bool changed = i < newCount && !fresh && !sameShown(m_rows[i], next[i]);
    if (i < newCount) {
      // Unchanged rows are taken over too, since sameShown() does not look at all of the state. A
      // run is reported after its rows are stored, so a view that reads at once gets the new
      // values.
      m_rows[i] = std::move(next[i]);
    }
    if (changed && runStart < 0) {
      runStart = static_cast<int>(i);
    } else if (!changed && runStart >= 0) {
      emit dataChanged(index(runStart), index(static_cast<int>(i) - 1));
      runStart = -1;
    }
  }
}

int DayListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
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
      if (!row.item) {
        return {};
      }
      const std::optional<model::UuidBytes> uuid = row.item->uuidOrNone();
      if (!uuid) {
        return {};
      }
      // This constructor copies the bytes, so the value stays valid after the row is replaced.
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
      // Outside selection mode the answer is false even when the row's state is checked; rows
      // without an item give an empty value instead.
      return row.item ? QVariant(m_selectionMode && row.state.checked) : QVariant();
    case SubtitleRole: {
      // Joining a list puts the separator between two spans and nowhere else; with neither text
      // the subtitle is an empty string.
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
  // Starting from the base class's names keeps the standard roles reachable by name beside the
  // model's own.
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
