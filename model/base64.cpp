/*
 * Turns bytes into base64 text and back. Encoding packs three bytes into a 24-bit number and cuts
 * it into four 6-bit indexes into the chosen table. Decoding runs the other way: valueOf gives six
 * bits for a character, a bit buffer collects them, and a byte leaves as soon as eight are
 * waiting.
 */
#include "model/base64.h"

namespace qm::model {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int valueOf(char c, Base64Alphabet alphabet) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  // With `either` both flags are true, so the two spellings of 62 and 63 are read even when one
  // text mixes them.
  const bool standard = alphabet != Base64Alphabet::urlSafe;
  const bool urlSafe = alphabet != Base64Alphabet::standard;
  if ((c == '+' && standard) || (c == '-' && urlSafe)) {
    return 62;
  }
  if ((c == '/' && standard) || (c == '_' && urlSafe)) {
    return 63;
  }
  return -1;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet, bool pad) {
  // `either` has no table of its own and writes the standard one.
  const char* table = alphabet == Base64Alphabet::urlSafe ? kUrlSafe : kStandard;
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                            std::uint32_t{bytes[i + 2]};
    out.push_back(table[(n >> 18) & 63]);
    out.push_back(table[(n >> 12) & 63]);
    out.push_back(table[(n >> 6) & 63]);
    out.push_back(table[n & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes stay zero, which the decoder's last check relies on. The single byte
    // 0x4D gives the indexes 19 and 16, so "TQ", then "==" when padded.
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) {
      n |= std::uint32_t{bytes[i + 1]} << 8;
    }
    out.push_back(table[(n >> 18) & 63]);
    out.push_back(table[(n >> 12) & 63]);
    if (rest == 2) {
      out.push_back(table[(n >> 6) & 63]);
    }
    if (pad) {
      out.append(rest == 1 ? "==" : "=");
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text,
                                                      Base64Alphabet alphabet) {
  std::size_t padding = 0;
  while (!text.empty() && text.back() == '=' && padding < 2) {
    text.remove_suffix(1);
    ++padding;
  }
  // A remainder of one character carries six bits, too few for a byte. "TQ=" is refused too, since
  // 2 + 1 does not fill a group of four.
  if (text.size() % 4 == 1 || (padding > 0 && (text.size() + padding) % 4 != 0)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int v = valueOf(c, alphabet);
    if (v < 0) {
      return std::nullopt;
    }
    // At most 12 bits are pending here, so whatever the shift pushes out of the top has already
    // been written.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  // Left-over bits of a short last group must be zero, or the text came from no encoder.
  if (bits > 0 && (buffer & ((1U << bits) - 1)) != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace qm::model
