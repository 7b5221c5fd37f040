/*
 * Joins a label and its items into one line, choosing Chinese or Western punctuation from the text
 * itself and not from a locale. The label's last character decides the colon and the share of CJK
 * characters in the items decides the commas, so the two can differ. Both tests walk the text with
 * the same UTF-8 decoder.
 */
#include "services/bilingualtext.h"

#include <cstddef>
#include <cstdint>

namespace qm::services {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and moves past it. A byte that does not start a well-formed
// sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) reads as
// U+FFFD and only that byte is consumed, so the walk always ends.
char32_t decodeNext(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  // The lead byte gives the length and the first bits. The minimum is the smallest code point that
  // needs this length, which exposes overlong forms: C0 80 decodes to 0, below 0x80.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (text.size() - pos < length) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return codePoint;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out += separator;
    }
    out += items[i];
  }
  return out;
}

}  // namespace

// Covers ideographs, CJK punctuation, kana and Hangul syllables. Fullwidth forms such as U+FF1A
// lie outside these ranges.
bool isCjkCodePoint(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x2CEAF) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0x3040 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

bool endsWithCjk(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  char32_t last = 0;
  // The decoder only moves forward, so the last character is found by walking the whole text.
  for (std::size_t pos = 0; pos < text.size();) {
    last = decodeNext(text, pos);
  }
  return isCjkCodePoint(last);
}

// ASCII digits count for neither side, while spaces and punctuation count towards the total. Three
// CJK characters in ten give 30 > 30, which is false; four give 40 > 30, which is true. Items of
// digits alone leave a total of 0 and give false.
bool isMostlyCjk(const std::vector<std::string>& texts) {
  std::uint64_t total = 0;
  std::uint64_t cjk = 0;
  for (const auto& text : texts) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = decodeNext(text, pos);
      if (c >= U'0' && c <= U'9') {
        continue;
      }
      ++total;
      if (isCjkCodePoint(c)) {
        ++cjk;
      }
    }
  }
  // cjk / total > 0.3, in whole numbers.
  return total > 0 && cjk * 10 > total * 3;
}

// "Tags" with "a" and "b" gives "Tags: a, b"; without items the label stands alone, with no colon.
std::string labelWithItems(std::string_view label, const std::vector<std::string>& items) {
  if (items.empty()) {
    return std::string(label);
  }
  std::string out(label);
  out += endsWithCjk(label) ? "：" : ": ";
  out += join(items, isMostlyCjk(items) ? "，" : ", ");
  return out;
}

}  // namespace qm::services
