#pragma once

#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace qm::model {

// The process-wide generator behind the jitter of new order keys: made on first use and seeded
// from the system's random source. Only the UI thread uses it.
std::mt19937_64& orderKeyRandom();

// A fresh run of count order keys spread over 0 to 2^31 after start: the spacing is the largest
// power of two not above 2^31 / (count + 1), and key i (1 to count) is start + spacing * i moved
// by an even jitter drawn uniformly from -m, -m + 2, ..., m with m = min(spacing - 4, 16), so
// runs made at different times do not share keys; no jitter when m is below 2. Nothing for a
// count of 0 or less. Throws std::overflow_error when start is so large that a key would not fit.
template <std::uniform_random_bit_generator Random>
std::vector<std::int64_t> generateOrderKeys(std::int64_t count, std::int64_t start,
                                            Random& random) {
  constexpr std::int64_t kRange = std::int64_t{1} << 31;
  std::vector<std::int64_t> keys;
  if (count <= 0) {
    return keys;
  }
  // count + 1 cannot overflow in unsigned arithmetic; beyond 2^31 keys the spacing is 0.
  const std::uint64_t slots = static_cast<std::uint64_t>(count) + 1;
  const auto spacing =
      static_cast<std::int64_t>(std::bit_floor(static_cast<std::uint64_t>(kRange) / slots));
  const std::int64_t m = spacing - 4 < 16 ? spacing - 4 : 16;
  std::uniform_int_distribution<std::int64_t> step(0, m >= 2 ? m : 0);
  keys.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 1; i <= count; ++i) {
    // spacing * i stays within 2^31 because spacing * (count + 1) does.
    std::int64_t key = 0;
    const std::int64_t jitter = m >= 2 ? 2 * step(random) - m : 0;
    if (__builtin_add_overflow(start, spacing * i + jitter, &key)) {
      throw std::overflow_error("order key out of range");
    }
    keys.push_back(key);
  }
  return keys;
}

// The same, with the process-wide generator.
std::vector<std::int64_t> generateOrderKeys(std::int64_t count, std::int64_t start = 0);

}  // namespace qm::model
