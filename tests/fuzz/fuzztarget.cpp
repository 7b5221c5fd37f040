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

void silenceLog() {
  model::setLogSink([](model::LogLevel, std::string_view) {});
}

}  // namespace qm::fuzz
