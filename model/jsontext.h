#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/jsonread.h"

namespace qm::model {

// The compact text of `value`, the same as value.dump() to the byte, written without the
// general serializer's per-character output calls: stored records write a lot of it. Floats and
// binary values are left to dump(); a text that is not UTF-8 fails as dump() fails.
std::string compactText(const Json& value);
// The same, added to the end of `out`.
void appendCompactText(std::string& out, const Json& value);

// `text` as a quoted JSON string, the same as dump() writes it, added to the end of `out`; a text
// that is not UTF-8 fails as dump() fails.
void appendJsonString(std::string& out, std::string_view text);

// The same for a text that may not be UTF-8: each byte that starts no well-formed sequence is
// written as U+FFFD, the character a UTF-16 conversion shows for it, so that one bad byte in a
// stored text never makes the JSON impossible to write.
void appendJsonStringReplacingInvalid(std::string& out, std::string_view text);

// The compact text of an object written key by key, in order, with the interface of
// JsonObjectBuilder: the object itself is never built. Keys must be distinct.
class JsonObjectText {
 public:
  explicit JsonObjectText(std::size_t expectedLength = 256);
  JsonObjectText& add(std::string_view key, const Json& value);
  // Hands the text over; the writer is spent afterwards.
  std::string build();

 private:
  std::string m_text;
  bool m_first = true;
};

}  // namespace qm::model
