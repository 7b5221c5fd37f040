#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/importcaps.h"

namespace qm::services {
class AppLocalizations;
}  // namespace qm::services

namespace qm::exchange {

// Text handed to an import comes from the user's clipboard or from any file, so it is checked
// before it is parsed or stored.

// The most the task import reads (its cap, in exchange/importcaps.h), which the checks below
// keep; the other imports measure their text against their own caps.
inline constexpr std::size_t kMaxImportTextBytes = kMaxTaskImportTextBytes;

// Whether every byte sequence is a well-formed UTF-8 character (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool isValidUtf8(std::string_view text);

// Why the text must not be imported at all, in the language shown, or none: not UTF-8.
std::optional<std::string> utf8Problem(std::string_view text,
                                       const services::AppLocalizations& texts);

// Why the text must not be imported at all, in the language shown, or none: larger than
// kMaxImportTextBytes or not UTF-8.
std::optional<std::string> importTextProblem(std::string_view text,
                                             const services::AppLocalizations& texts);
// The same, and nesting arrays and objects deeper than the JSON readers allow, for a text that
// is read as JSON.
std::optional<std::string> importJsonProblem(std::string_view text,
                                             const services::AppLocalizations& texts);

// The same as importJsonProblem without the size cap, for an import that reads any size.
std::optional<std::string> jsonTextProblem(std::string_view text,
                                           const services::AppLocalizations& texts);

// Reads the whole file into `text`, or gives why it cannot be imported as text: "Cannot read the
// file: " + the system's reason, or "The file is not UTF-8 text", in the language shown.
std::optional<std::string> readImportFile(const std::filesystem::path& file,
                                          const services::AppLocalizations& texts,
                                          std::string& text);

// How many elements the JSON text's outer array holds, counted no further than `most` + 1, by a
// scan of the text: a text that would parse into more values than an import takes is refused
// before it is parsed. None when the text is not an array. The text need not be valid JSON.
std::optional<std::size_t> outerArrayLength(std::string_view json, std::size_t most);

// The first integer literal outside strings that does not fit 64 bits (below -2^63 or above
// 2^64 - 1), which the JSON parser would silently turn into a rounded floating-point number; none
// when there is none. The text is JSON that has already parsed.
std::optional<std::string> integerBeyond64Bits(std::string_view json);

}  // namespace qm::exchange
