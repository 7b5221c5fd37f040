#pragma once

#include <string>

#include "model/duration.h"

namespace qm::model {

// The short text of a duration that lists, summaries and fields show: "45s", "25min", "1m30s",
// "2h", "1h5m", "1h5m3s" (seconds only beside minutes), "0s" for zero, and "-" before the text
// of the absolute value for a duration below zero in whole milliseconds. No spaces, the same in
// both languages.
std::string formatDurationCompact(Duration value);

}  // namespace qm::model
