/*
 * Writes JSON as compact text by appending to one string. The inner functions append and
 * appendQuoted return false on text that is not UTF-8 and leave partial output behind. The outer
 * functions therefore note the length first, cut the string back on failure and let dump() raise
 * its error. JsonObjectText writes the opening brace when constructed, a comma before each key but
 * the first, and the closing brace in build().
 */
#include "model/jsontext.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace qm::model {
namespace {

// Length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not a well-formed one
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  // Reads without a bounds check: call it for a later byte only after continuation() has accepted
  // that byte. The cast matters because char may be signed, which would break the range
  // comparisons.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const auto continuation = [&](std::size_t i) {
    return at + i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They, and
  // stray continuation bytes, fall through to the final 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    return continuation(1) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) {
      return 0;
    }
    // E0 followed by less than A0 would be an overlong form of something below U+0800; ED followed
    // by more than 9F would be a surrogate, as ED A0 80 is U+D800.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F)) {
      return 0;
    }
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) {
      return 0;
    }
    // F0 followed by less than 90 would encode something below U+10000, and F4 90 80 80 would
    // already be U+110000.
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) {
      return 0;
    }
    return 4;
  }
  return 0;
}

// False when the text is not UTF-8 and `replaceInvalid` is not set; `out` then holds part of
// it. With `replaceInvalid`, each byte that starts no well-formed sequence is written as U+FFFD.
bool appendQuoted(std::string& out, std::string_view text, bool replaceInvalid = false) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Unescaped bytes are copied a run at a time. For ab"c the quote at index 2 first flushes ab,
  // then writes the escape and sets plain to 3; the append after the loop adds c.
  std::size_t plain = 0;  // start of the run not yet copied
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = sequenceLength(text, i);
      if (length == 0) {
        if (!replaceInvalid) {
          return false;
        }
        out.append(text.data() + plain, i - plain);
        out += "\xEF\xBF\xBD";
        // Steps over one byte only, so the bytes after it are judged afresh: E2 82 41 becomes two
        // U+FFFD and then A.
        plain = ++i;
        continue;
      }
      i += length;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
        break;
    }
    ++i;
    plain = i;
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
  return true;
}

// Recurses once per nesting level. A false from any level is passed straight up, leaving brackets
// open in out, so the caller has to cut the string back.
bool append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return true;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return true;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return true;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return true;
    case Json::value_t::string:
      return appendQuoted(out, value.get_ref<const std::string&>());
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) {
          out += ',';
        }
        first = false;
        if (!append(out, item)) {
          return false;
        }
      }
      out += ']';
      return true;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        if (!first) {
          out += ',';
        }
        first = false;
        if (!appendQuoted(out, key)) {
          return false;
        }
        out += ':';
        if (!append(out, item)) {
          return false;
        }
      }
      out += '}';
      return true;
    }
    case Json::value_t::number_float:
    case Json::value_t::binary:
    case Json::value_t::discarded:
      out += value.dump();
      return true;
  }
  return false;
}

}  // namespace

std::string compactText(const Json& value) {
  std::string out;
  out.reserve(256);
  appendCompactText(out, value);
  return out;
}

void appendCompactText(std::string& out, const Json& value) {
  const std::size_t start = out.size();
  if (!append(out, value)) {
    // The serializer's own error, with its message, for the text that is not UTF-8.
    out.resize(start);
    // dump() is strict about UTF-8 by default and throws on the same text, so nothing is added and
    // out keeps just what it held on entry.
    out += value.dump();
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  if (!appendQuoted(out, text)) {
    out.resize(start);
    out += Json(std::string(text)).dump();
  }
}

void appendJsonStringReplacingInvalid(std::string& out, std::string_view text) {
  // The result can be ignored: with replacement on, appendQuoted has no path that returns false.
  appendQuoted(out, text, true);
}

JsonObjectText::JsonObjectText(std::size_t expectedLength) {
  m_text.reserve(expectedLength);
  m_text += '{';
}

JsonObjectText& JsonObjectText::add(std::string_view key, const Json& value) {
  if (!m_first) {
    m_text += ',';
  }
  m_first = false;
  const std::size_t start = m_text.size();
  if (!appendQuoted(m_text, key)) {
    // A key that is not UTF-8 fails as the serializer fails on it.
    m_text.resize(start);
    // Wraps the key as a JSON text so that the failure takes the same route through dump() as a
    // bad value does.
    appendCompactText(m_text, Json(std::string(key)));
  }
  m_text += ':';
  appendCompactText(m_text, value);
  return *this;
}

std::string JsonObjectText::build() {
  // The brace is added here, so call this once, after the last add(); with no add() at all the
  // text is {}.
  m_text += '}';
  return std::move(m_text);
}

}  // namespace qm::model
