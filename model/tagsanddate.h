#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/jsonread.h"

namespace qm::model {

// The JSON form of the condition lists and of a date trigger's days: one text or a list of texts.
// Reading: null or missing gives none, a text a one-item list, an array of texts the list.
// Throws FormatException "Invalid TagsAndDate list element" / "Invalid TagsAndDate type".
std::optional<std::vector<std::string>> tagsAndDateFromJson(const Json* value);
// Writing: none or empty gives null, one item the bare text, more the array.
Json tagsAndDateToJson(const std::optional<std::vector<std::string>>& value);

}  // namespace qm::model
