#pragma once

#include <nlohmann/json_fwd.hpp>

#include "model/uuidbytes.h"

namespace qm::model {

// Reads a UUID from imported or pasted JSON, never giving "none": a list of byte values gives
// those bytes; a text other than "" and "null" is decoded as base64 (the standard and the
// URL-safe alphabet both read) and must give 16 bytes; anything else is UuidBytes::zero().
// Throws FormatException for a text that is not base64, std::invalid_argument for a wrong length.
UuidBytes parseImportUuid(const nlohmann::ordered_json& value);

}  // namespace qm::model
