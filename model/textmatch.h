#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::model {

// Text helpers of the filters, the search and the tag lists. Texts are UTF-8; a byte that is not
// part of a well-formed sequence is kept as it is and never matches a letter.

// The keyword rule of the in-memory filters: true when every word of the query occurs somewhere
// in the text, in any order, case ignored. Words are what lies between single blanks (U+0020),
// so two blanks in a row make an empty word, and an empty word always matches: an empty or
// all-blank query matches every text. "buy milk" matches "Milk, then buy bread".
bool containsAllWords(std::string_view text, std::string_view query);

// The text with its letters lower-cased one code point at a time: ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic and the full-width Latin letters a Chinese input method types.
// Other characters (Chinese among them) have no case and stay as they are.
std::string lowerCaseText(std::string_view text);

// Space, tab, line feed, carriage return, form feed or vertical tab: the white space of the
// ASCII formats we read (clock times, time-zone offsets, templates, pasted lists).
bool isAsciiSpace(char c);

// The text without the ASCII white space at its ends.
std::string_view trimAsciiSpace(std::string_view text);

// The text without the white space at its ends (ASCII white space, no-break and ideographic
// spaces and the other Unicode spaces, and the byte order mark).
std::string_view trimWhiteSpace(std::string_view text);

// The order of the sorted tag lists: by UTF-16 code units, case-sensitive, so texts sort the
// same way as where they are shown. Texts with equal code units (only possible with malformed
// bytes) fall back to their bytes, so the order is strict.
bool lessByUtf16Units(std::string_view a, std::string_view b);

// The texts without repeats, sorted by lessByUtf16Units: the form of the tag lists.
std::vector<std::string> sortedDistinct(std::vector<std::string> texts);

}  // namespace qm::model
