/*
 * Checks the arithmetic that finds an ordering key between two neighbours, either of which may be
 * missing. The first test passes neighbour pairs straight in. The second lets an index into a list
 * pick the pair, so its numbers follow from the same rules.
 */
#include "engine/orderkeys.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qm::engine {
namespace {

// With no prev the key is half of next, and with no next it is prev plus 1024. If that step would
// pass the top, the midpoint with the top is used: top - 100 gives top - 50. Midpoints round
// towards zero, so -10 and -3 give -6. The flag marks a tight gap: 11 between 10 and 12 has it, 12
// between 10 and 14 does not.
TEST(OrderKeys, KeyBetweenNeighbours) {
  struct Case {
    std::optional<std::int64_t> prev;
    std::optional<std::int64_t> next;
    OrderKey expected;
  };
  const std::int64_t top = kOrderKeyTop;
  const Case cases[] = {
      {std::nullopt, 10, {5, false}},
      {std::nullopt, 3, {1, true}},
      {std::nullopt, 2, {1, true}},
      {10, 11, {10, true}},
      {10, 12, {11, true}},
      {10, 14, {12, false}},
      {-10, -3, {-6, false}},
      {100, std::nullopt, {1124, false}},
      {top - 100, std::nullopt, {top - 50, false}},
      {top - 1, std::nullopt, {top - 1, true}},
      {top - 1025, std::nullopt, {top - 1, false}},
      {std::numeric_limits<std::int64_t>::max() - 1,
       std::numeric_limits<std::int64_t>::max(),
       {std::numeric_limits<std::int64_t>::max() - 1, true}},
      {std::numeric_limits<std::int64_t>::max(),
       std::nullopt,
       {std::numeric_limits<std::int64_t>::max() / 2 + top / 2, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(generateOrderKeyBetween(c.prev, c.next), c.expected)
        << (c.prev ? std::to_string(*c.prev) : "none") << ", "
        << (c.next ? std::to_string(*c.next) : "none");
  }
  try {
    generateOrderKeyBetween(std::nullopt, std::nullopt);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid position");
  }
}

// An index names the slot before the item now there: slot 2 lies between 200 and 202, and slot 3
// follows the last item, giving 202 + 1024 = 1226. An empty list has no neighbour at all and
// throws.
TEST(OrderKeys, KeyAtIndexUsesTheNeighboursAroundTheIndex) {
  struct Sequenced {
    std::int64_t seq;
  };
  const std::vector<Sequenced> items{{100}, {200}, {202}};
  const std::span<const Sequenced> view(items);
  EXPECT_EQ(orderKeyAtIndex(view, 0), (OrderKey{50, false}));
  EXPECT_EQ(orderKeyAtIndex(view, 1), (OrderKey{150, false}));
  EXPECT_EQ(orderKeyAtIndex(view, 2), (OrderKey{201, true}));
  EXPECT_EQ(orderKeyAtIndex(view, 3), (OrderKey{1226, false}));
  EXPECT_THROW(orderKeyAtIndex(std::span<const Sequenced>(), 0), std::invalid_argument);
}

}  // namespace
}  // namespace qm::engine
