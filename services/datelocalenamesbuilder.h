#pragma once

#include <string_view>

#include "model/datelocalenames.h"

namespace qm::services {

// The weekday names (Monday first) and month names (January first) of a locale, as the date
// formatter writes them: weekdays in full ("EEEE"), short ("E") and shortest ("EEEEE"), months in
// full ("MMMM") and short ("MMM").
//
// Names exist for English and Simplified Chinese, the two languages the program speaks; a
// well-formed tag of another language gets the English names, as the rest of the program shows
// English for it. A tag that is not a locale tag at all (empty, or a language subtag that is not
// two to eight letters) throws std::invalid_argument naming it.
model::DateLocaleNames buildDateLocaleNames(std::string_view localeTag);

// Whether buildDateLocaleNames takes the tag, and the tag holds only the characters of a
// locale tag (letters, digits, "-", "_", "." and "@"; no control character).
bool isUsableLocaleTag(std::string_view localeTag);

}  // namespace qm::services
