/*
 * Computes order keys by halving the gap between neighbours, or by a fixed step at the end, and
 * flags a key less than 2 above its lower bound.
 */
#include "engine/orderkeys.h"

#include <limits>

namespace qm::engine {
namespace {

// Keys come from stored rows and may be anything; 128-bit sums cannot overflow.
__extension__ typedef __int128 Wide;

std::int64_t halfOf(Wide sum) {
  return static_cast<std::int64_t>(sum / 2);
}

}  // namespace

std::int64_t seqPlus(std::int64_t seq, std::int64_t step) {
  // Compared by subtraction so that the test itself cannot overflow, which holds for a step of
  // zero or more.
  if (seq > std::numeric_limits<std::int64_t>::max() - step) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return seq + step;
}

OrderKey generateOrderKeyBetween(std::optional<std::int64_t> prev,
                                 std::optional<std::int64_t> next) {
  if (!prev && !next) {
    throw std::invalid_argument("invalid position");
  }
  if (prev && !next) {
    const Wide appended = static_cast<Wide>(*prev) + kOrderKeyAppendStep;
    // From 2^32 - 1024 a full step would land on the top, so the key becomes 2^32 - 512 instead.
    const std::int64_t key = appended < kOrderKeyTop
                                 ? static_cast<std::int64_t>(appended)
                                 : halfOf(static_cast<Wide>(*prev) + kOrderKeyTop);
    return {key, static_cast<Wide>(key) - *prev < 2};
  }
  if (prev && next) {
    const std::int64_t key = halfOf(static_cast<Wide>(*prev) + *next);
    return {key, static_cast<Wide>(key) - *prev < 2};
  }
  // Zero acts as the lower bound: 128 gives 64, while 3 gives 1 and is flagged.
  const std::int64_t key = *next / 2;
  return {key, key < 2};
}

}  // namespace qm::engine
