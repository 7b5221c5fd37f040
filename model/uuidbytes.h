#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::model {

// The 16-byte identity of every stored entity. New values are time-ordered version-7 UUIDs, so
// an entity made at a later millisecond has a larger id in byte order.
class UuidBytes {
 public:
  // The all-zero value, which stands for "no id" where a field cannot be empty.
  UuidBytes() = default;
  // Copies the bytes; throws std::invalid_argument "UUID must be 16 bytes, got N" otherwise.
  explicit UuidBytes(std::span<const std::uint8_t> bytes);
  explicit UuidBytes(const std::vector<std::uint8_t>& bytes)
      : UuidBytes(std::span<const std::uint8_t>(bytes)) {}

  // A new version-7 value: the process clock's milliseconds, then random bits.
  static UuidBytes random();
  static const UuidBytes& zero();

  // The route form: URL-safe base64 without padding (22 characters).
  static UuidBytes fromRouteId(std::string_view routeId);

  bool isZero() const;
  const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
  std::vector<std::uint8_t> toBytes() const { return {m_bytes.begin(), m_bytes.end()}; }
  // "00010203-0405-0607-0809-0a0b0c0d0e0f"
  std::string toString() const;
  // Standard base64, 24 characters ending in "==".
  std::string toJson() const;
  std::string toRouteId() const;

  friend bool operator==(const UuidBytes&, const UuidBytes&) = default;
  friend std::strong_ordering operator<=>(const UuidBytes&, const UuidBytes&) = default;
  friend bool operator==(const UuidBytes& a, std::span<const std::uint8_t> bytes);
  friend bool operator==(const UuidBytes& a, const std::vector<std::uint8_t>& bytes) {
    return a == std::span<const std::uint8_t>(bytes);
  }

  std::size_t hash() const;

 private:
  std::array<std::uint8_t, 16> m_bytes{};
};

// The JSON writer of every optional UUID field: the base64 form, or the four-letter text "null".
std::string uuidToJson(const std::optional<UuidBytes>& value);

}  // namespace qm::model

template <>
struct std::hash<qm::model::UuidBytes> {
  std::size_t operator()(const qm::model::UuidBytes& value) const noexcept { return value.hash(); }
};
