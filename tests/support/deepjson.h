#pragma once

// JSON texts that nest arrays deeper than any reader accepts, as fuzzing found them.

#include <cstddef>
#include <string>

namespace qm::test {

// depth arrays inside one another: "[[...]]".
inline std::string nestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// An object whose value under "a" nests `depth` arrays: {"a":[[...]],"b":0}, 131 KB at the
// depth that overflowed the stack of a whole program.
inline std::string objectWithNestedArrays(std::size_t depth = 65581) {
  return "{\"a\":" + nestedArrays(depth) + ",\"b\":0}";
}

}  // namespace qm::test
