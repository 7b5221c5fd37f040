/*
 * Copies the text byte by byte with a backslash before LIKE's special characters: `a_b` becomes
 * `a\_b`.
 */
#include "data/likepattern.h"

namespace qm::data {

std::string escapeLike(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\' || c == '%' || c == '_') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace qm::data
