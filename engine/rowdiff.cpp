#include "engine/rowdiff.h"

#include <algorithm>

namespace qm::engine {

RowDiff diffRows(const std::vector<std::string_view>& oldKeys,
                 const std::vector<std::string_view>& newKeys, const std::vector<bool>& changed) {
  const std::size_t oldCount = oldKeys.size();
  const std::size_t newCount = newKeys.size();
  std::size_t head = 0;
  while (head < oldCount && head < newCount && oldKeys[head] == newKeys[head]) {
    ++head;
  }
  std::size_t tail = 0;
  while (tail < oldCount - head && tail < newCount - head &&
         oldKeys[oldCount - 1 - tail] == newKeys[newCount - 1 - tail]) {
    ++tail;
  }
  const std::size_t oldMiddle = oldCount - head - tail;
  const std::size_t newMiddle = newCount - head - tail;

  // One row moved within the block that changed: the view moves it and keeps everything else.
  bool firstToLast = false;
  bool lastToFirst = false;
  if (oldMiddle == newMiddle && oldMiddle >= 2) {
    const auto oldBegin = oldKeys.begin() + static_cast<std::ptrdiff_t>(head);
    const auto newBegin = newKeys.begin() + static_cast<std::ptrdiff_t>(head);
    const auto n = static_cast<std::ptrdiff_t>(oldMiddle);
    firstToLast =
        *oldBegin == *(newBegin + n - 1) && std::equal(oldBegin + 1, oldBegin + n, newBegin);
    lastToFirst = !firstToLast && *(oldBegin + n - 1) == *newBegin &&
                  std::equal(oldBegin, oldBegin + n - 1, newBegin + 1);
  }

  RowDiff diff;
  if (firstToLast) {
    diff.operations.push_back({RowOperation::Kind::move, head, head, head + oldMiddle});
  } else if (lastToFirst) {
    const std::size_t last = head + oldMiddle - 1;
    diff.operations.push_back({RowOperation::Kind::move, last, last, head});
  } else {
    if (oldMiddle > 0) {
      diff.operations.push_back({RowOperation::Kind::remove, head, head + oldMiddle - 1});
    }
    if (newMiddle > 0) {
      diff.operations.push_back({RowOperation::Kind::insert, head, head + newMiddle - 1});
    }
  }

  // Where each new row's old row stands now: the rows at the start and the end stay, the block
  // between them moved by one row or was inserted anew.
  const std::size_t middleEnd = head + newMiddle;
  diff.oldRows.reserve(newCount);
  for (std::size_t i = 0; i < newCount; ++i) {
    std::optional<std::size_t> from;
    if (i < head) {
      from = i;
    } else if (i >= middleEnd) {
      from = i - newCount + oldCount;
    } else if (firstToLast) {
      from = i + 1 == middleEnd ? head : i + 1;
    } else if (lastToFirst) {
      from = i == head ? middleEnd - 1 : i - 1;
    }
    diff.oldRows.push_back(from);
  }

  // What shows differently is redrawn, in runs; the rows just inserted are drawn anew anyway.
  bool inRun = false;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i <= newCount; ++i) {
    const bool change = i < newCount && diff.oldRows[i] && i < changed.size() && changed[i];
    if (change && !inRun) {
      inRun = true;
      runStart = i;
    } else if (!change && inRun) {
      diff.operations.push_back({RowOperation::Kind::change, runStart, i - 1});
      inRun = false;
    }
  }
  return diff;
}

}  // namespace qm::engine
