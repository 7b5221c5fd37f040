#pragma once

#include <string>
#include <string_view>

namespace qm::data {

// The text with `\`, `%` and `_` preceded by `\`, so that inside a pattern of
// `LIKE ? ESCAPE '\'` it matches only itself.
std::string escapeLike(std::string_view text);

}  // namespace qm::data
