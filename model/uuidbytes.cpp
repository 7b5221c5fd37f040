/*
 * Makes, parses, prints and hashes 16-byte ids. A new id takes its first six bytes from the clock
 * and the other ten from a per-thread pool of random bytes, then has its version and variant bits
 * set. Text from a route is decoded and passed to the span constructor, which enforces the length.
 */
#include "model/uuidbytes.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <random>
#include <stdexcept>

#include "model/base64.h"
#include "model/clock.h"
#include "model/errors.h"

namespace qm::model {

UuidBytes::UuidBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != m_bytes.size()) {
    throw std::invalid_argument("UUID must be 16 bytes, got " + std::to_string(bytes.size()));
  }
  std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

namespace {

// Random bytes from the operating system's secure source, fetched a block at a time: one
// request per byte group costs microseconds each, and a generated day makes hundreds of ids.
class RandomPool {
 public:
  void fill(std::span<std::uint8_t> out) {
    for (std::uint8_t& byte : out) {
      // The check runs per byte, so a request may straddle two blocks. At ten bytes an id, 512
      // bytes serve 51 ids, and the 52nd takes the last two bytes and then refills.
      if (m_next == m_bytes.size()) {
        refill();
      }
      byte = m_bytes[m_next++];
    }
  }

 private:
  void refill() {
    std::size_t filled = 0;
    while (filled < m_bytes.size()) {
      // getrandom may return fewer bytes than asked for, so each call continues after those
      // already filled.
      const ssize_t got = getrandom(m_bytes.data() + filled, m_bytes.size() - filled, 0);
      if (got < 0 && errno == EINTR) {
        continue;  // a signal arrived before any byte was given
      }
      if (got <= 0) {
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    if (filled < m_bytes.size()) {
      // Without getrandom (old kernels, seccomp filters) the standard source still serves.
      static thread_local std::random_device fallback;
      for (; filled < m_bytes.size(); ++filled) {
        m_bytes[filled] = static_cast<std::uint8_t>(fallback() & 0xFF);
      }
    }
    m_next = 0;
  }

  std::array<std::uint8_t, 512> m_bytes{};
  // Starting at the end marks the pool as empty, so the first fill fetches a block before any byte
  // is handed out.
  std::size_t m_next = m_bytes.size();
};

}  // namespace

UuidBytes UuidBytes::random() {
  // One pool per thread needs no lock, and no two threads draw from the same block.
  static thread_local RandomPool pool;
  const std::int64_t millis = nowMillis();
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 6; ++i) {
    // The most significant byte goes first, so byte order follows time: millis 0x0192ABCDEF01 is
    // stored as 01 92 AB CD EF 01. Ids from the same millisecond are ordered by their random bits.
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((millis >> (8 * (5 - i))) & 0xFF);
  }
  pool.fill(std::span<std::uint8_t>(b).subspan(6));
  // The high four bits become version 7, so 0xAB turns into 0x7B; below, the top two bits become
  // the variant 10, so 0xFF turns into 0xBF.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x70);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  return UuidBytes(std::span<const std::uint8_t>(b));
}

const UuidBytes& UuidBytes::zero() {
  static const UuidBytes value;
  return value;
}

UuidBytes UuidBytes::fromRouteId(std::string_view routeId) {
  const auto bytes = base64Decode(routeId, Base64Alphabet::urlSafe);
  if (!bytes) {
    throw FormatException("Invalid route id: " + std::string(routeId));
  }
  // Valid base64 of another length gets this far, and the constructor throws std::invalid_argument
  // instead of FormatException.
  return UuidBytes(*bytes);
}

bool UuidBytes::isZero() const {
  return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::string UuidBytes::toString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < m_bytes.size(); ++i) {
    // Dashes before these bytes give the 8-4-4-4-12 grouping: 32 hex digits and 4 dashes make the
    // 36 characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      out.push_back('-');
    }
    out.push_back(kHex[m_bytes[i] >> 4]);
    out.push_back(kHex[m_bytes[i] & 0x0F]);
  }
  return out;
}

std::string UuidBytes::toJson() const {
  return base64Encode(m_bytes);
}

std::string UuidBytes::toRouteId() const {
  return base64Encode(m_bytes, Base64Alphabet::urlSafe, false);
}

bool operator==(const UuidBytes& a, std::span<const std::uint8_t> bytes) {
  // The length is compared first, so a span of another size is simply unequal and std::equal stays
  // within the array.
  return bytes.size() == a.m_bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), a.m_bytes.begin());
}

std::size_t UuidBytes::hash() const {
  std::size_t h = 1469598103934665603ULL;
  for (const std::uint8_t b : m_bytes) {
    h = (h ^ b) * 1099511628211ULL;
  }
  return h;
}

std::string uuidToJson(const std::optional<UuidBytes>& value) {
  return value ? value->toJson() : std::string("null");
}

}  // namespace qm::model
