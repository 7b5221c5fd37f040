#pragma once

#include "pages/common/uimetrics.h"

// The sizes of the trigger dialog and its editors that the common visual language does not name.
namespace qm::pages::ui {

// Between the description line, the interval row and the editor's own controls.
inline constexpr int kTriggerBlockGap = kGap24;
// Below the editor's own controls.
inline constexpr int kTriggerEndGap = kGap8;
// Between the weekday chips, both ways.
inline constexpr int kWeekdayChipGap = kGap4;
// The interval wheel and the wheels of a day-of-period row.
inline constexpr int kIntervalWheelWidth = 120;
inline constexpr int kPeriodWheelWidth = 80;
// The dialog's content never grows wider than this share of the screen.
inline constexpr int kTriggerContentMaxWidthPercent = 80;
// The editors ask to be this wide, so that a description and the chips fit on one line; in a
// narrow window they take less, the description wrapping.
inline constexpr int kTriggerEditorWidth = 400;

}  // namespace qm::pages::ui
