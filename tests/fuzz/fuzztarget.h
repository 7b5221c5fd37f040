#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The entry point of every fuzz target: libFuzzer calls it with each input it makes; the replay
// program of the regular build calls it with each file of a seed corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace qm::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reports a broken promise of the code under test and aborts, so that the fuzzer keeps the
// input that showed it.
[[noreturn]] void fault(std::string_view what, std::string_view detail = {});

}  // namespace qm::fuzz
