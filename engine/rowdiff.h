#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::engine {

// How the rows of a list become the rows of the next list, in the steps a list model tells its
// view (Qt's row signals), so that the view keeps its scroll position, its current row and the
// widgets of the rows that stay. A row is told from the others by its key.
//
// The rows whose keys stay at the start and at the end of the list stay. Of the block between
// them, a row that went from its first place to its last, or from its last to its first, with
// the others in their order, moves; any other block is removed and the new one inserted (one
// removal or insertion is just that). Then the rows that stayed or moved and show differently are
// changed, in runs.

struct RowOperation {
  enum class Kind { remove, insert, move, change };

  Kind kind = Kind::change;
  // The rows it covers, first to last: of the rows as they stand before it (remove, move), or
  // as they stand after it (insert, change).
  std::size_t first = 0;
  std::size_t last = 0;
  // A move: the row the moved rows go before, counted in the rows as they stand before the move
  // (the destination row of QAbstractItemModel::beginMoveRows). 0 for the others.
  std::size_t destination = 0;

  friend bool operator==(const RowOperation&, const RowOperation&) = default;
};

struct RowDiff {
  // In the order they are applied: a move, or a removal and then an insertion, then the changes.
  std::vector<RowOperation> operations;
  // For each new row, the old row that stands in its place once the operations ran; none for a
  // row they insert.
  std::vector<std::optional<std::size_t>> oldRows;

  friend bool operator==(const RowDiff&, const RowDiff&) = default;
};

// The steps from the rows with oldKeys to the rows with newKeys. The keys of one list are unique.
// changed[i] tells whether new row i shows differently from the old row of its key; it is not
// read for a row the steps insert (one past its end counts as unchanged).
RowDiff diffRows(const std::vector<std::string_view>& oldKeys,
                 const std::vector<std::string_view>& newKeys, const std::vector<bool>& changed);

}  // namespace qm::engine
