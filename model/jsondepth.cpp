#include "model/jsondepth.h"

namespace qm::model {

bool jsonNestsDeeperThan(std::string_view text, std::size_t maxDepth) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::size_t depth = 0;
  while (at != end) {
    switch (*at++) {
      case '[':
      case '{':
        if (++depth > maxDepth) {
          return true;
        }
        break;
      case ']':
      case '}':
        // More closers than openers is invalid text, which the parser reports.
        depth -= depth > 0 ? 1 : 0;
        break;
      case '"':
        // To the closing quote; a backslash takes the character after it along.
        while (at != end && *at != '"') {
          at += *at == '\\' && end - at > 1 ? 2 : 1;
        }
        at += at != end ? 1 : 0;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace qm::model
