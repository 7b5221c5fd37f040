#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/jsonread.h"

namespace qm::services {

class AppLocalizations;

// The longest single text value (a task's content, a plan's description or comment, a tag) the
// program takes in: far more than anyone types or reads in one field, and short enough that the
// lists, rows and editors that lay it out stay quick.
inline constexpr std::size_t kMaxTextChars = 100'000;

// The number of characters (code points) of a UTF-8 text: the bytes that start one.
std::size_t characterCount(std::string_view utf8);

// Whether the UTF-8 text holds more than kMaxTextChars characters; decided by the size alone
// where that suffices (a character takes one to four bytes), else counted up to the bound.
bool isOverlongText(std::string_view utf8);

// The text cut after its first kMaxTextChars characters (never inside one); a text within the
// bound is kept whole. What the program stores where it makes a text longer than any it takes
// in, such as a copy's "Clone - " before a text already at the bound: every text it stores must
// pass its own import again.
std::string fitTextBound(std::string text);

// The name of the first text in the JSON value, in document order, that holds more than
// kMaxTextChars characters, or none when all fit. A text is named by the key it stands under (an
// array's items by the array's key), one at the top by `field`.
std::optional<std::string> firstOverlongJsonText(const model::Json& value, std::string_view field);

// "\"desc\" is longer than 100,000 characters": the English of overlongTextMessage, for the log
// and for exceptions.
std::string overlongTextSentence(std::string_view field);

// Why a text value was refused, naming its field: "\"desc\" is longer than 100,000 characters",
// "“desc”超过 100,000 个字符".
std::string overlongTextMessage(const AppLocalizations& texts, std::string_view field);

// What an editor says under a field that refused a paste, a drop or a key for its length.
std::string overlongEntryMessage(const AppLocalizations& texts);

}  // namespace qm::services
