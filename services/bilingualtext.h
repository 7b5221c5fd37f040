#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::services {

// Joining a label with a list of items so that Chinese text gets full-width punctuation. Texts
// are UTF-8 and are looked at code point by code point.

// Whether a code point is Chinese, Japanese or Korean: CJK ideographs (with extensions A and
// B to F), CJK symbols and punctuation, kana and Hangul syllables.
bool isCjkCodePoint(char32_t codePoint);

// False for the empty text; else whether the last character is CJK.
bool endsWithCjk(std::string_view text);

// Whether more than 30 % of the characters of the texts are CJK, the digits 0 to 9 not counted
// at all; false when there is nothing but digits.
bool isMostlyCjk(const std::vector<std::string>& texts);

// label + "：" or ": " + the items joined by "，" or ", " ("早餐：面包，牛奶", "Breakfast: bread,
// milk"); the label alone when there are no items.
std::string labelWithItems(std::string_view label, const std::vector<std::string>& items);

}  // namespace qm::services
