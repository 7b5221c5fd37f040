/*
 * Reads an id from loosely formed JSON, choosing by value type: lists are checked byte by byte,
 * texts are decoded, and the rest becomes the zero id.
 */
#include "model/uuidjson.h"

#include <nlohmann/json.hpp>

#include "model/base64.h"
#include "model/errors.h"

namespace qm::model {

UuidBytes parseImportUuid(const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& item : value) {
      // The type test comes first, so get runs only on integers; 3.0 is a float and is refused.
      if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
          item.get<std::int64_t>() > 255) {
        throw TypeError("UUID byte list must hold integers from 0 to 255");
      }
      bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
    }
    // An empty list is not treated as zero: its length of 0 makes the constructor throw.
    return UuidBytes(bytes);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text == "null") {
      return UuidBytes::zero();
    }
    const auto bytes = base64Decode(text, Base64Alphabet::either);
    if (!bytes) {
      throw FormatException("Invalid base64 UUID: " + text);
    }
    return UuidBytes(*bytes);
  }
  return UuidBytes::zero();
}

}  // namespace qm::model
