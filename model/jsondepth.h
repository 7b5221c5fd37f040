#pragma once

#include <cstddef>
#include <string_view>

namespace qm::model {

// How deep arrays and objects may lie inside one another in JSON text that comes from outside or
// from storage, the outermost one counting 1. Copying, printing and destroying a parsed value
// recurse once per level, so a deeper text is refused before it is parsed.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether the text nests arrays and objects deeper than maxDepth. One pass over the text that
// skips strings (escapes included); the text need not be valid JSON, as the parser that runs
// next says what else is wrong with it.
bool jsonNestsDeeperThan(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

}  // namespace qm::model
