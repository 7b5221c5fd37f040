/*
 * Translates UUIDs, optional texts and enumerations between their program form and their stored
 * form. The functions keep no state, and each toSql has to stay in step with its fromSql and with
 * rows already stored. Not every pair is an exact inverse: an all-zero UUID reference and a
 * present but empty optional text both come back as none.
 */
#include "data/converters.h"

#include <stdexcept>

namespace qm::data {

std::vector<std::uint8_t> UuidBlobConverter::toSql(const model::UuidBytes& value) {
  return value.toBytes();
}

model::UuidBytes UuidBlobConverter::fromSql(std::span<const std::uint8_t> bytes) {
  return model::UuidBytes(bytes);
}

std::optional<std::vector<std::uint8_t>> NullableUuidBlobConverter::toSql(
    const std::optional<model::UuidBytes>& value) {
  if (!value || value->isZero()) {
    return std::nullopt;
  }
  return UuidBlobConverter::toSql(*value);
}

// Zero bytes are not folded into none on this side: 16 stored zero bytes come back as a present
// all-zero UUID.
std::optional<model::UuidBytes> NullableUuidBlobConverter::fromSql(
    const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes) {
    return std::nullopt;
  }
  return UuidBlobConverter::fromSql(*bytes);
}

std::string NullableTextConverter::toSql(const std::optional<std::string>& value) {
  return value ? *value : std::string();
}

std::optional<std::string> NullableTextConverter::fromSql(std::string_view stored) {
  if (stored.empty()) {
    return std::nullopt;
  }
  return std::string(stored);
}

std::string_view SyncStatusConverter::toSql(model::SyncStatus value) {
  return model::enumName(value);
}

model::SyncStatus SyncStatusConverter::fromSql(std::string_view stored) {
  return model::syncStatusByName(stored).value_or(model::SyncStatus::pending);
}

std::string_view TaskTypeConverter::toSql(model::TaskType value) {
  return model::enumName(value);
}

model::TaskType TaskTypeConverter::fromSql(std::string_view stored) {
  // Tests for a found member, not for its value, so a member whose number is 0 is returned too.
  if (const auto value = model::enumByName<model::TaskType>(stored)) {
    return *value;
  }
  throw std::invalid_argument("No enum value with that name");
}

}  // namespace qm::data
