#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>

namespace qm::engine {

// Every hand-ordered list is ordered by 64-bit keys, smaller first. Appending never reaches 2^32:
// near the top a new key halves the remaining distance instead of adding 1024.
inline constexpr std::int64_t kOrderKeyTop = std::int64_t{1} << 32;
inline constexpr std::int64_t kOrderKeyAppendStep = 1024;
// The key of the first item of an empty day and of a new task after a renumbering.
inline constexpr std::int64_t kFirstTaskKey = 128;

// seq + step, or the largest key when that would pass it: order keys come from stored rows, and
// one at the very top stays there instead of wrapping round to the front of the list.
std::int64_t seqPlus(std::int64_t seq, std::int64_t step);

struct OrderKey {
  std::int64_t key;
  // The neighbours are less than 2 apart: the caller renumbers the whole list.
  bool gapUsedUp;
  friend bool operator==(const OrderKey&, const OrderKey&) = default;
  friend std::ostream& operator<<(std::ostream& out, const OrderKey& value) {
    return out << "OrderKey(key: " << value.key
               << ", gapUsedUp: " << (value.gapUsedUp ? "true" : "false") << ")";
  }
};

// The key between two neighbours (either may be none). Throws std::invalid_argument
// "invalid position" when both are none.
OrderKey generateOrderKeyBetween(std::optional<std::int64_t> prev,
                                 std::optional<std::int64_t> next);

// The key for an item inserted at index, before the item now at index, of a list whose items
// give their key through keyOf.
template <typename Item, typename KeyOf>
OrderKey orderKeyAtIndex(std::span<const Item> items, std::size_t index, KeyOf keyOf) {
  const std::optional<std::int64_t> prev =
      index >= 1 && index - 1 < items.size() ? std::optional<std::int64_t>(keyOf(items[index - 1]))
                                             : std::nullopt;
  const std::optional<std::int64_t> next =
      index < items.size() ? std::optional<std::int64_t>(keyOf(items[index])) : std::nullopt;
  return generateOrderKeyBetween(prev, next);
}

// For lists of records with a `seq` field (task list items, plans, progress accounts).
template <typename Item>
OrderKey orderKeyAtIndex(std::span<const Item> items, std::size_t index) {
  return orderKeyAtIndex(items, index, [](const Item& item) { return item.seq; });
}

}  // namespace qm::engine
