/*
 * Lower-cases, searches, trims and orders UTF-8 text. The case folding, the Unicode trim and the
 * ordering walk the text with decodeAt, which yields one code point or one malformed byte per
 * step, so bad input never stops a scan. Keyword search lower-cases both sides and then compares
 * bytes, and sortedDistinct builds on the UTF-16 ordering.
 */
#include "model/textmatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::model {

namespace {

// One step of a UTF-8 scan. A malformed byte is a step of length 1 that is not valid.
struct CodePoint {
  // The defaults describe a malformed byte, so decodeAt reports failure by returning {}. Length 1
  // keeps the caller's scan moving.
  char32_t value = 0;
  std::size_t length = 1;
  bool valid = false;
};

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Needs at < text.size(). The bytes C3 89 give lead bits 3, then 3 * 64 + 9 = 201, which is U+00C9
// with length 2.
CodePoint decodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t length = 0;
  char32_t value = 0;
  // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return {};
  }
  if (text.size() - at < length) {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(byte)) {
      return {};
    }
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are not characters.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {};
  }
  return {value, length, true};
}

void appendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

char32_t lowerCase(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no case.
    return c + 32;
  }
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) {
      return U'i';
    }
    if (c == 0x178) {
      return 0xFF;
    }
    // Upper and lower case alternate; the run from U+0139 to U+0148 and the one from U+0179
    // start on an odd code point.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    const bool noCase = c == 0x138 || c == 0x149 || c == 0x17F;
    // In even runs the capital is even: U+0100 becomes U+0101. In odd runs it is odd: U+0139
    // becomes U+013A, while U+013A stays.
    if (!noCase && ((c % 2 == 1) == oddRun)) {
      return c + 1;
    }
    return c;
  }
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
      (c >= 0xFF21 && c <= 0xFF3A)) {
    return c + 32;
  }
  if (c >= 0x400 && c <= 0x40F) {
    return c + 80;
  }
  // The accented Greek capitals lie at irregular distances from their small letters, so each group
  // has its own offset: 0x388 + 37 = 0x3AD.
  switch (c) {
    case 0x386:
      return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
      return c + 37;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
    case 0x38F:
      return c + 63;
    default:
      return c;
  }
}

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// The first UTF-16 code unit of a code point; the second, when there is one, orders like the
// code point itself among those with the same first unit.
char32_t firstUtf16Unit(char32_t c) {
  // For U+1F600: 0xF600 >> 10 is 0x3D, giving 0xD83D.
  return c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10);
}

}  // namespace

std::string lowerCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint step = decodeAt(text, at);
    if (!step.valid) {
      out.push_back(text[at]);
    } else {
      appendUtf8(out, lowerCase(step.value));
    }
    at += step.length;
  }
  return out;
}

bool containsAllWords(std::string_view text, std::string_view query) {
  const std::string haystack = lowerCaseText(text);
  std::size_t begin = 0;
  while (true) {
    const std::size_t blank = query.find(' ', begin);
    const std::string_view word = query.substr(
        begin, blank == std::string_view::npos ? std::string_view::npos : blank - begin);
    // A well-formed needle can only match at a character boundary of well-formed text.
    if (!word.empty() && haystack.find(lowerCaseText(word)) == std::string::npos) {
      return false;
    }
    if (blank == std::string_view::npos) {
      return true;
    }
    // At most query.size(), which substr accepts, so a trailing blank gives an empty last word and
    // no exception.
    begin = blank + 1;
  }
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimAsciiSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isAsciiSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A single forward pass notes where the first kept step starts and where the last one ends. For "
// a b " these are 1 and 4, giving "a b". Malformed bytes count as text and are kept.
std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t first = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint step = decodeAt(text, at);
    if (!step.valid || !isWhiteSpace(step.value)) {
      if (first == text.size()) {
        first = at;
      }
      end = at + step.length;
    }
    at += step.length;
  }
  if (first == text.size()) {
    return text.substr(text.size());
  }
  return text.substr(first, end - first);
}

bool lessByUtf16Units(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const CodePoint x = decodeAt(a, i);
    const CodePoint y = decodeAt(b, j);
    // A malformed byte reads as U+FFFD, as a UTF-16 conversion would show it.
    const char32_t cx = x.valid ? x.value : 0xFFFD;
    const char32_t cy = y.valid ? y.value : 0xFFFD;
    if (cx != cy) {
      const char32_t ux = firstUtf16Unit(cx);
      const char32_t uy = firstUtf16Unit(cy);
      // U+1F600 sorts before U+FF21 although its code point is larger, because its first unit
      // 0xD83D is below 0xFF21.
      return ux != uy ? ux < uy : cx < cy;
    }
    i += x.length;
    j += y.length;
  }
  if (i < a.size() || j < b.size()) {
    // One text is a prefix of the other here; the shorter one comes first.
    return j < b.size();
  }
  return a < b;
}

std::vector<std::string> sortedDistinct(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return lessByUtf16Units(a, b); });
  // std::unique drops only neighbours, so it relies on the sort having put identical texts
  // together.
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

}  // namespace qm::model
