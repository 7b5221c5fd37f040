#pragma once

#include "model/enums.h"
#include "pages/common/typography.h"

// Glyphs of the icon font that only the progress pages draw, by code point.
namespace qm::pages::progressicons {

inline constexpr Icon kWarning = static_cast<Icon>(0xe002);       // warning
inline constexpr Icon kCheckCircle = static_cast<Icon>(0xe86c);   // check_circle
inline constexpr Icon kHistory = static_cast<Icon>(0xe889);       // history
inline constexpr Icon kArrowForward = static_cast<Icon>(0xe5c8);  // arrow_forward
inline constexpr Icon kRemove = static_cast<Icon>(0xe15b);        // remove
inline constexpr Icon kLinkOff = static_cast<Icon>(0xe16f);       // link_off
inline constexpr Icon kUndo = static_cast<Icon>(0xe166);          // undo
inline constexpr Icon kCounter = static_cast<Icon>(0xe3cd);       // exposure_plus_1

// The icon of a log entry's reason.
inline Icon reasonIcon(model::ProgressLogReason reason) {
  switch (reason) {
    case model::ProgressLogReason::taskDurationChanged:
      return Icon::timer;
    case model::ProgressLogReason::taskDeleted:
      return Icon::deleteIcon;
    case model::ProgressLogReason::taskCopied:
      return Icon::contentCopy;
    case model::ProgressLogReason::taskRestored:
      return Icon::restore;
    case model::ProgressLogReason::taskLink:
      return Icon::link;
    case model::ProgressLogReason::taskUnlink:
      return kLinkOff;
    case model::ProgressLogReason::manualAdjust:
      return Icon::edit;
    case model::ProgressLogReason::revert:
      return kUndo;
  }
  return Icon::edit;
}

}  // namespace qm::pages::progressicons
