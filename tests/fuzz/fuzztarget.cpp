#include "tests/fuzz/fuzztarget.h"

#include <cstdio>
#include <cstdlib>

#include "model/logger.h"

namespace qm::fuzz {

void fault(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz fault: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

namespace {

// Messages of the core's logger are dropped from the start: the readers warn about every bad
// input, which is most of what a fuzzer makes.
[[maybe_unused]] const bool kLogDropped =
    (model::setLogSink([](model::LogLevel, std::string_view) {}), true);

}  // namespace

}  // namespace qm::fuzz
