#pragma once

#include "pages/common/typography.h"

// Glyphs of the icon font that only the day pages draw, by code point.
namespace qm::pages::icons {

inline constexpr Icon kChecked = static_cast<Icon>(0xe86c);    // check_circle
inline constexpr Icon kUnchecked = static_cast<Icon>(0xe836);  // radio_button_unchecked
inline constexpr Icon kDropDown = static_cast<Icon>(0xe5c5);   // arrow_drop_down
inline constexpr Icon kNextDay = static_cast<Icon>(0xe5c8);    // arrow_forward
inline constexpr Icon kBanner = static_cast<Icon>(0xe153);     // flag
inline constexpr Icon kPlan = static_cast<Icon>(0xe85d);       // assignment
inline constexpr Icon kHistory = static_cast<Icon>(0xe889);    // history

}  // namespace qm::pages::icons
