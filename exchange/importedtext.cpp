/*
 * Screens raw text before it becomes tasks, plans or rows, by scanning bytes without building a
 * JSON document. The message functions answer with a reason in the shown language, or nothing when
 * the text passes, so callers can chain them from the cheapest check to the dearest. The file
 * reader applies the same UTF-8 test to what it loads. The two JSON scans at the end count
 * elements and find oversized integers; both step over strings with one helper, so punctuation and
 * digits inside quotes never count.
 */
#include "exchange/importedtext.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "model/jsondepth.h"
#include "services/applocalizations.h"

namespace qm::exchange {
namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0U) == 0x80U;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The position after the JSON string that starts at `at` (its opening quote): past the closing
// quote, a backslash taking the character after it along.
std::size_t afterString(std::string_view json, std::size_t at) {
  ++at;
  while (at < json.size() && json[at] != '"') {
    // Taking two characters at a backslash keeps an escaped quote from ending the string.
    at += json[at] == '\\' ? 2 : 1;
  }
  // For an unterminated string the result lies beyond the end of the text, so callers must test it
  // with `<` against the size before indexing.
  return at + 1;
}

// Whether the digits (no sign, no leading zeros but "0" itself) name a value above the bound,
// given as its decimal digits.
bool digitsAbove(std::string_view digits, std::string_view bound) {
  // Without leading zeros a longer run of digits is the larger number, and at equal length text
  // order is numeric order: "99" is below "100" by length, "101" above it by comparison. No
  // conversion is made, so no length can overflow.
  if (digits.size() != bound.size()) {
    return digits.size() > bound.size();
  }
  return digits > bound;
}

std::optional<std::string> nestingProblem(std::string_view text,
                                          const services::AppLocalizations& texts) {
  if (model::jsonNestsDeeperThan(text)) {
    const std::string depth = std::to_string(model::kMaxJsonDepth);
    return texts.pick("JSON 嵌套超过 " + depth + " 层",
                      "The JSON nests deeper than " + depth + " levels");
  }
  return std::nullopt;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at != end) {
    const unsigned char lead = *at;
    if (lead < 0x80U) {
      ++at;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t smallest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
      length = 2;
      codePoint = lead & 0x1FU;
      // The least value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
      // as overlong.
      smallest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
      length = 3;
      codePoint = lead & 0x0FU;
      smallest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
      length = 4;
      codePoint = lead & 0x07U;
      smallest = 0x10000;
    } else {
      return false;
    }
    // Must precede the loop below, which reads up to `length` bytes: a character cut off by the
    // end of the text fails here.
    if (static_cast<std::size_t>(end - at) < length) {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      if (!isContinuation(at[i])) {
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
      codePoint = (codePoint << 6U) | (at[i] & 0x3FU);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    at += length;
  }
  return true;
}

std::optional<std::string> utf8Problem(std::string_view text,
                                       const services::AppLocalizations& texts) {
  if (!isValidUtf8(text)) {
    return texts.pick("文本不是有效的 UTF-8", "The text is not valid UTF-8");
  }
  return std::nullopt;
}

std::optional<std::string> importTextProblem(std::string_view text,
                                             const services::AppLocalizations& texts) {
  // The size is compared first, so an oversized text is refused without being scanned.
  if (text.size() > kMaxImportTextBytes) {
    return texts.pick("文本超过 64 MiB", "The text is larger than 64 MiB");
  }
  return utf8Problem(text, texts);
}

std::optional<std::string> importJsonProblem(std::string_view text,
                                             const services::AppLocalizations& texts) {
  if (auto problem = importTextProblem(text, texts)) {
    return problem;
  }
  return nestingProblem(text, texts);
}

std::optional<std::string> jsonTextProblem(std::string_view text,
                                           const services::AppLocalizations& texts) {
  if (!isValidUtf8(text)) {
    return texts.pick("文本不是有效的 UTF-8", "The text is not valid UTF-8");
  }
  return nestingProblem(text, texts);
}

std::optional<std::string> readImportFile(const std::filesystem::path& file,
                                          const services::AppLocalizations& texts,
                                          std::string& text) {
  const auto cannotRead = [&texts](int error) {
    return texts.pick("无法读取文件：", "Cannot read the file: ") + std::strerror(error);
  };
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (!stream) {
    return cannotRead(errno);
  }
  // Closes the stream on every return below, and also when an append runs out of memory.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(stream, &std::fclose);
  text.clear();
  std::error_code sizeError;
  // The size only saves reallocations; when it cannot be had, reading goes on and the text grows
  // as needed.
  if (const auto size = std::filesystem::file_size(file, sizeError); !sizeError) {
    text.reserve(static_cast<std::size_t>(size));
  }
  // Read to its end in pieces: the size a file reports may change while it is read.
  std::vector<char> piece(std::size_t{1} << 20);
  std::size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), stream)) > 0) {
    text.append(piece.data(), got);
  }
  // fread gives 0 both at the end and on an error, so only this test tells a complete text from a
  // partial one, which is dropped.
  if (std::ferror(stream)) {
    const int error = errno;
    text.clear();
    return cannotRead(error);
  }
  // Checked over the whole text, since a character may straddle two pieces.
  if (!isValidUtf8(text)) {
    text.clear();
    return texts.pick("文件不是 UTF-8 文本", "The file is not UTF-8 text");
  }
  return std::nullopt;
}

std::optional<std::size_t> outerArrayLength(std::string_view json, std::size_t most) {
  std::size_t at = 0;
  while (at < json.size() &&
         (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r')) {
    ++at;
  }
  if (at == json.size() || json[at] != '[') {
    return std::nullopt;
  }
  ++at;
  std::size_t depth = 0;
  std::size_t count = 0;
  // An element starts at the first character after "[" or a comma that is not white space.
  bool awaiting = true;
  // Counting stops one past `most`: with most = 2, "[1,2,3,4]" gives 3, enough to show that the
  // bound is passed without scanning the rest.
  while (at < json.size() && count <= most) {
    const char c = json[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    // Tested before an element is counted, so "[]" gives 0 and "[1,]" gives 1.
    if (depth == 0 && c == ']') {
      break;
    }
    if (awaiting) {
      awaiting = false;
      ++count;
    }
    if (c == '"') {
      at = afterString(json, at);
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth is unsigned and the text may be malformed: a stray closing brace at depth 0 must
      // not wrap it around.
      --depth;
    } else if (c == ',' && depth == 0) {
      // Only commas of the outer array start an element: "[[1,2],3]" gives 2.
      awaiting = true;
    }
    ++at;
  }
  return count;
}

std::optional<std::string> integerBeyond64Bits(std::string_view json) {
  std::size_t at = 0;
  while (at < json.size()) {
    const char c = json[at];
    if (c == '"') {
      at = afterString(json, at);
      continue;
    }
    if (c != '-' && !isDigit(c)) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    const bool negative = c == '-';
    at += negative ? 1 : 0;
    const std::size_t digitsStart = at;
    while (at < json.size() && isDigit(json[at])) {
      ++at;
    }
    const std::string_view digits = json.substr(digitsStart, at - digitsStart);
    // Noted before the rest of the number is skipped, because that loop moves `at` past the
    // character that decides it.
    const bool fraction =
        at < json.size() && (json[at] == '.' || json[at] == 'e' || json[at] == 'E');
    // The rest of a number with a fraction or exponent is read as a double anyway.
    while (at < json.size() && (isDigit(json[at]) || json[at] == '.' || json[at] == 'e' ||
                                json[at] == 'E' || json[at] == '+' || json[at] == '-')) {
      ++at;
    }
    if (fraction) {
      continue;
    }
    // Each sign has its own bound, and the bound itself passes: -9223372036854775808 fits while
    // -9223372036854775809 is returned. Digits are compared without their sign.
    if (negative ? digitsAbove(digits, "9223372036854775808")
                 : digitsAbove(digits, "18446744073709551615")) {
      constexpr std::size_t kShown = 40;
      const std::string_view literal = json.substr(start, at - start);
      // A long literal is cut so that the message stays short; the cut cannot split a character,
      // as a literal is only ASCII digits and a sign.
      return literal.size() > kShown ? std::string(literal.substr(0, kShown)) + "…"
                                     : std::string(literal);
    }
  }
  return std::nullopt;
}

}  // namespace qm::exchange
