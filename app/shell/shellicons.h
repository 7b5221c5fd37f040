#pragma once

#include "pages/common/typography.h"

// Glyphs of the icon font that only the shell draws (the navigation menu), by code point.
namespace qm::app::icons {

inline constexpr pages::Icon kMyDay = static_cast<pages::Icon>(0xe430);     // wb_sunny
inline constexpr pages::Icon kMyTask = static_cast<pages::Icon>(0xe862);    // assignment_turned_in
inline constexpr pages::Icon kProgress = static_cast<pages::Icon>(0xe8e5);  // trending_up
inline constexpr pages::Icon kPlans = static_cast<pages::Icon>(0xe616);     // event_note
inline constexpr pages::Icon kCategory = static_cast<pages::Icon>(0xe2c7);  // folder
inline constexpr pages::Icon kChevronRight = static_cast<pages::Icon>(0xe5cc);

}  // namespace qm::app::icons
