/*
 * Checks diffRows, which turns an old list of row keys into a new one as remove, insert, move and
 * change operations. Each case writes its lists as words; listsOf splits the new word into keys
 * and change flags, and the result must match the expected operations exactly. The test then
 * replays the operations on a copy of the old rows, in order, and compares keys, origins and
 * changes with the new list. That second check catches an expected list that is itself wrong.
 */
#include "engine/rowdiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup in
// the namespace of RowOperation, which would not look in there.
void PrintTo(const RowOperation& operation, std::ostream* out) {
  // Indexed by the numeric value of the kind, so the names must keep the order of the enumerators.
  static constexpr const char* kNames[] = {"remove", "insert", "move", "change"};
  *out << kNames[static_cast<int>(operation.kind)] << " " << operation.first << ".."
       << operation.last;
  if (operation.kind == RowOperation::Kind::move) {
    *out << " before " << operation.destination;
  }
}

namespace {

using Kind = RowOperation::Kind;

// Both ends are inclusive: removal(1, 2) takes two rows, turning "abcd" into "ad".
RowOperation removal(std::size_t first, std::size_t last) {
  return {Kind::remove, first, last};
}
// The range is where the new rows stand once inserted: insertion(1, 2) turns "ad" into "abcd".
RowOperation insertion(std::size_t first, std::size_t last) {
  return {Kind::insert, first, last};
}
// The destination is counted while the row is still in its old place: move(0, 3) on "abcd" puts a
// before d and gives "bcad", and move(0, 4) puts it at the end.
RowOperation move(std::size_t row, std::size_t before) {
  return {Kind::move, row, row, before};
}
// Counts rows of the new list: in "abc" to "bCA" the move comes first, and change(1, 2) then names
// c and a where they ended up.
RowOperation change(std::size_t first, std::size_t last) {
  return {Kind::change, first, last};
}

// A list as a word: a letter a row, the letter its key. In the new list an upper-case letter is a
// row that shows differently from the old row of its key.
struct DiffCase {
  std::string name;
  std::string before;
  std::string after;
  std::vector<RowOperation> operations;
  friend void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }
};

struct Lists {
  std::string oldKeys;
  std::string newKeys;
  std::vector<bool> changed;

  // The keys are views into the word and must not outlive it. Going through string_view matters,
  // since substr on the string itself would return a temporary that leaves each view dangling.
  std::vector<std::string_view> keysOf(const std::string& word) const {
    std::vector<std::string_view> keys;
    for (std::size_t i = 0; i < word.size(); ++i) {
      keys.push_back(std::string_view(word).substr(i, 1));
    }
    return keys;
  }
  RowDiff diff() const { return diffRows(keysOf(oldKeys), keysOf(newKeys), changed); }
};

Lists listsOf(const DiffCase& c) {
  Lists lists{c.before, c.after, {}};
  for (char& letter : lists.newKeys) {
    // The flag is taken before the letter is lowered: "aBc" becomes the keys "abc" with the flags
    // false, true, false. The cast is needed because a negative char is undefined input for
    // isupper and tolower.
    lists.changed.push_back(std::isupper(static_cast<unsigned char>(letter)) != 0);
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }
  return lists;
}

class RowDiffs : public ::testing::TestWithParam<DiffCase> {};

TEST_P(RowDiffs, TakeTheOldRowsToTheNewOnes) {
  const DiffCase& c = GetParam();
  const Lists lists = listsOf(c);
  const RowDiff diff = lists.diff();
  EXPECT_EQ(diff.operations, c.operations) << c.before << " -> " << c.after;

  // Applied as a view applies them, the operations give the new keys, every row that stays or
  // moves standing where oldRows says it came from.
  struct Shown {
    char key;
    // The row's index in the old list, carried along through moves; empty for an inserted row.
    std::optional<std::size_t> from;
  };
  std::vector<Shown> rows;
  for (std::size_t i = 0; i < lists.oldKeys.size(); ++i) {
    rows.push_back({lists.oldKeys[i], i});
  }
  // Changes are collected apart from the rows and compared at the end, by new index.
  std::vector<bool> changedRows(lists.newKeys.size(), false);
  for (const RowOperation& operation : diff.operations) {
    const auto first = rows.begin() + static_cast<std::ptrdiff_t>(operation.first);
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(operation.last + 1);
    ASSERT_LE(operation.first, operation.last);
    switch (operation.kind) {
      case Kind::remove:
        ASSERT_LE(operation.last, rows.size() - 1);
        rows.erase(first, end);
        break;
      case Kind::insert:
        ASSERT_LE(operation.first, rows.size());
        // The key is read from the new list at the insertion index itself, so an insertion passes
        // only if its positions are already the final ones. Going upwards keeps each index valid
        // as the rows grow.
        for (std::size_t i = operation.first; i <= operation.last; ++i) {
          rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i),
                      Shown{lists.newKeys.at(i), std::nullopt});
        }
        break;
      case Kind::move: {
        ASSERT_LT(operation.last, rows.size());
        ASSERT_LE(operation.destination, rows.size());
        const auto to = rows.begin() + static_cast<std::ptrdiff_t>(operation.destination);
        // As Qt refuses it: a destination inside the moved rows or right after them.
        ASSERT_TRUE(operation.destination < operation.first ||
                    operation.destination > operation.last + 1);
        // Moving down rotates the rows that follow over the moved one: "abcd" with move(0, 3)
        // rotates the first three and gives "bcad".
        if (operation.destination > operation.last) {
          std::rotate(first, end, to);
        } else {
          // Moving up rotates the other way: "abcde" with move(3, 1) rotates b, c, d into d, b, c
          // and gives "adbce".
          std::rotate(to, first, end);
        }
        break;
      }
      case Kind::change:
        ASSERT_LT(operation.last, lists.newKeys.size());
        for (std::size_t i = operation.first; i <= operation.last; ++i) {
          changedRows[i] = true;
        }
        break;
    }
  }
  // Both sizes are asserted before the loop, which indexes all the lists by the same row.
  ASSERT_EQ(rows.size(), lists.newKeys.size());
  ASSERT_EQ(diff.oldRows.size(), lists.newKeys.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, lists.newKeys[i]) << "row " << i;
    // An inserted row has no origin on either side, so this also catches a row that was kept in
    // the result but rebuilt by the operations.
    EXPECT_EQ(rows[i].from, diff.oldRows[i]) << "row " << i;
    if (diff.oldRows[i]) {
      EXPECT_EQ(lists.oldKeys.at(*diff.oldRows[i]), lists.newKeys[i]) << "row " << i;
    }
    // A row that stays shows its change; an inserted row is new anyway.
    EXPECT_EQ(changedRows[i], lists.changed[i] && diff.oldRows[i].has_value()) << "row " << i;
  }
}

// Some cases fix a choice where shorter edits exist. "abcde" to "Bcdxe" could drop a and add x,
// but rows 0 to 3 are expected to be replaced whole, and B then gets no change because its row is
// inserted. In "abcde" to "aCe" the surviving c is likewise removed with its neighbours and
// inserted again. A single displaced row, as in "abcd" to "acbd", is expected as one move.
INSTANTIATE_TEST_SUITE_P(
    Lists, RowDiffs,
    ::testing::Values(
        DiffCase{"EmptyStaysEmpty", "", "", {}},
        DiffCase{"EmptyToRows", "", "abc", {insertion(0, 2)}},
        DiffCase{"RowsToEmpty", "abc", "", {removal(0, 2)}},
        DiffCase{"Unchanged", "abc", "abc", {}},
        DiffCase{"InsertAtTheFront", "bc", "abc", {insertion(0, 0)}},
        DiffCase{"InsertInTheMiddle", "ac", "abc", {insertion(1, 1)}},
        DiffCase{"InsertAtTheEnd", "ab", "abc", {insertion(2, 2)}},
        DiffCase{"InsertSeveralTogether", "ad", "abcd", {insertion(1, 2)}},
        DiffCase{"RemoveAtTheFront", "abc", "bc", {removal(0, 0)}},
        DiffCase{"RemoveInTheMiddle", "abcd", "ad", {removal(1, 2)}},
        DiffCase{"RemoveAtTheEnd", "abc", "ab", {removal(2, 2)}},
        DiffCase{"AnotherKeyInTheSamePlace", "abc", "axc", {removal(1, 1), insertion(1, 1)}},
        DiffCase{"MoveForward", "abcd", "bcad", {move(0, 3)}},
        DiffCase{"MoveForwardToTheEnd", "abcd", "bcda", {move(0, 4)}},
        DiffCase{"MoveBackward", "abcde", "adbce", {move(3, 1)}},
        DiffCase{"MoveBackwardToTheFront", "abcd", "dabc", {move(3, 0)}},
        DiffCase{"TwoRowsSwap", "abcd", "acbd", {move(1, 3)}},
        DiffCase{"ChangedInPlace", "abc", "aBc", {change(1, 1)}},
        DiffCase{"ChangedInRuns", "abcde", "ABcDE", {change(0, 1), change(3, 4)}},
        DiffCase{"EveryRowChanged", "abc", "ABC", {change(0, 2)}},
        DiffCase{"AMovedRowThatChanged", "abc", "bCA", {move(0, 3), change(1, 2)}},
        DiffCase{"AnInsertedRowIsNotChanged", "ac", "aBc", {insertion(1, 1)}},
        DiffCase{"ReorderedWholly", "abcd", "dcba", {removal(0, 3), insertion(0, 3)}},
        DiffCase{"AllButTheFirstReordered", "abcde", "aedcb", {removal(1, 4), insertion(1, 4)}},
        DiffCase{"AllKeysNew", "abc", "xyz", {removal(0, 2), insertion(0, 2)}},
        DiffCase{"InsertRemoveAndChange",
                 "abcdef",
                 "axcdEf",
                 {removal(1, 1), insertion(1, 1), change(4, 4)}},
        DiffCase{"ARemovalAndAnInsertionApartReplaceTheRowsBetween",
                 "abcde",
                 "Bcdxe",
                 {removal(0, 3), insertion(0, 3)}},
        DiffCase{"RemovedAtTheFrontInsertedAtTheEndWithChanges",
                 "abcd",
                 "BcDx",
                 {removal(0, 3), insertion(0, 3)}},
        DiffCase{"GrowsAtBothEndsAroundAChange", "bc", "abCd", {removal(0, 1), insertion(0, 3)}},
        DiffCase{"AKeyLeftBetweenRemovalsIsInsertedAnew",
                 "abcde",
                 "aCe",
                 {removal(1, 3), insertion(1, 1)}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(RowDiff, TellsWhereEachNewRowComesFrom) {
  const RowDiff diff =
      diffRows({"a", "b", "c", "d"}, {"a", "c", "d", "b"}, {false, true, false, false});
  // Moving b to the end leaves c in row 1, which is where its change is reported.
  EXPECT_EQ(diff.operations, (std::vector<RowOperation>{move(1, 4), change(1, 1)}));
  EXPECT_EQ(diff.oldRows, (std::vector<std::optional<std::size_t>>{0, 2, 3, 1}));

  // An empty list of change flags is passed here although there are three new rows; b, being new,
  // has no old row.
  const RowDiff grown = diffRows({"a", "c"}, {"a", "b", "c"}, {});
  EXPECT_EQ(grown.oldRows, (std::vector<std::optional<std::size_t>>{0, std::nullopt, 1}));
}

}  // namespace
}  // namespace qm::engine
