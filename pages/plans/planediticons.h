#pragma once

#include <array>

#include "pages/common/typography.h"

// Glyphs of the icon font that only the plan editor draws, by code point.
namespace qm::pages::planediticons {

inline constexpr Icon kReset = static_cast<Icon>(0xe042);     // replay
inline constexpr Icon kDecrease = static_cast<Icon>(0xe15b);  // remove
inline constexpr Icon kMaxCount = static_cast<Icon>(0xe040);  // repeat
inline constexpr Icon kSleep = static_cast<Icon>(0xe046);     // snooze
inline constexpr Icon kEnabled = static_cast<Icon>(0xe8ac);   // power_settings_new
inline constexpr Icon kExcept = static_cast<Icon>(0xe14b);    // block
inline constexpr Icon kDelayIf = static_cast<Icon>(0xe88b);   // hourglass_empty
inline constexpr Icon kStartIf = static_cast<Icon>(0xe037);   // play_arrow
inline constexpr Icon kStopIf = static_cast<Icon>(0xe047);    // stop
inline constexpr Icon kCurrent = static_cast<Icon>(0xe242);   // format_list_numbered
inline constexpr Icon kTrigger = static_cast<Icon>(0xe878);   // event

inline constexpr std::array kAll{kReset,   kDecrease, kMaxCount, kSleep,   kEnabled, kExcept,
                                 kDelayIf, kStartIf,  kStopIf,   kCurrent, kTrigger};

}  // namespace qm::pages::planediticons
