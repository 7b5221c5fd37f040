#pragma once

#include <optional>
#include <string>

namespace qm::app {

// The operating system's IANA time-zone name ("Asia/Shanghai"), or none when it gives none.
std::optional<std::string> systemTimeZoneName();

}  // namespace qm::app
