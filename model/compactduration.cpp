#include "model/compactduration.h"

#include <cstdint>

namespace qm::model {
namespace {

std::string compactOfMagnitude(std::uint64_t micros) {
  const std::uint64_t totalSeconds = micros / 1'000'000U;
  const std::uint64_t hours = totalSeconds / 3600U;
  const std::uint64_t minutes = (totalSeconds / 60U) % 60U;
  const std::uint64_t seconds = totalSeconds % 60U;
  const auto text = [](std::uint64_t n) { return std::to_string(n); };
  if (hours == 0) {
    if (minutes == 0) {
      return text(seconds) + "s";
    }
    if (seconds == 0) {
      return text(minutes) + "min";
    }
    return text(minutes) + "m" + text(seconds) + "s";
  }
  if (minutes == 0) {
    return text(hours) + "h";
  }
  if (seconds == 0) {
    return text(hours) + "h" + text(minutes) + "m";
  }
  return text(hours) + "h" + text(minutes) + "m" + text(seconds) + "s";
}

}  // namespace

std::string formatDurationCompact(Duration value) {
  const std::int64_t micros = value.count();
  // Only a whole millisecond below zero counts as negative: -0.5 ms reads "0s".
  if (micros <= -1000) {
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    const std::uint64_t magnitude = 0U - static_cast<std::uint64_t>(micros);
    return "-" + compactOfMagnitude(magnitude);
  }
  return compactOfMagnitude(micros < 0 ? 0U : static_cast<std::uint64_t>(micros));
}

}  // namespace qm::model
