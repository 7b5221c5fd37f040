/*
 * Turns a location text into a path with decoded query pairs and writes such pairs back as text.
 * parseLocation cuts the raw text at its separators first and decodes each piece afterwards, so an
 * escaped "%26" inside a value can't be taken for a separator. percentEncode escapes "&", "=" and
 * "+", so pairs written by locationText read back unchanged when the path has no "?" or "#".
 */
#include "pages/common/location.h"

namespace qm::pages {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The ranges are compared directly, so the locale has no say and the bytes of a multi-byte UTF-8
// character are escaped.
bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> Location::queryValue(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) {
      return value;
    }
  }
  return std::nullopt;
}

std::string percentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: for "%4", i + 2 equals the size and the "%" is copied
    // as it is.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes the whole escape. The decoded byte isn't read
        // again, so "%2541" becomes "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out += (plusIsBlank && c == '+') ? ' ' : c;
  }
  return out;
}

std::string percentEncode(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isUnreserved(c)) {
      out += c;
      continue;
    }
    // A negative char would give a negative index into digits. As unsigned, the byte 0xC3 gives 12
    // and 3, written "%C3".
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
  }
  return out;
}

Location parseLocation(std::string_view text) {
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    text = text.substr(0, hash);
  }
  Location location;
  const std::size_t mark = text.find('?');
  // Without a "?" mark is npos, and substr then takes the whole text as the path.
  location.path = std::string(text.substr(0, mark));
  if (mark == std::string_view::npos) {
    return location;
  }
  std::string_view rest = text.substr(mark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) {
      continue;
    }
    const std::size_t equals = pair.find('=');
    std::string name = percentDecode(pair.substr(0, equals), true);
    std::string value = equals == std::string_view::npos
                            ? std::string()
                            : percentDecode(pair.substr(equals + 1), true);
    location.query.emplace_back(std::move(name), std::move(value));
  }
  return location;
}

std::string locationText(std::string_view path,
                         const std::vector<std::pair<std::string, std::string>>& query) {
  std::string out(path);
  char separator = '?';
  for (const auto& [name, value] : query) {
    out += separator;
    out += percentEncode(name);
    out += '=';
    out += percentEncode(value);
    separator = '&';
  }
  return out;
}

}  // namespace qm::pages
