#pragma once

#include <cstdint>

// The sizes, type and timings of the visual language, in device-independent pixels at 100 %
// scale. Page code takes its numbers from here and writes none of its own.
namespace qm::pages::ui {

// Type: one family for every script, so Latin and Chinese share one rhythm.
inline constexpr const char* kFontFamily = "Noto Sans CJK SC";
inline constexpr const char* kMonospaceFamily = "Noto Sans Mono CJK SC";
inline constexpr int kTitleSize = 22;
inline constexpr int kSubtitleSize = 14;
inline constexpr int kBodySize = 15;
inline constexpr int kLabelSize = 13;
inline constexpr int kCaptionSize = 12;
inline constexpr int kMonospaceSize = 13;
inline constexpr double kLineHeight = 1.4;
// QFont weights: medium for titles and labels, bold for the emphasised header action.
inline constexpr int kWeightRegular = 400;
inline constexpr int kWeightMedium = 500;
inline constexpr int kWeightBold = 700;

// Space: a 4 px grid.
inline constexpr int kGap4 = 4;
inline constexpr int kGap8 = 8;
inline constexpr int kGap12 = 12;
inline constexpr int kGap16 = 16;
inline constexpr int kGap24 = 24;
inline constexpr int kPageMargin = 16;
inline constexpr int kSectionGap = 24;

// Shape.
inline constexpr int kControlHeight = 36;
inline constexpr int kFieldHeight = 40;
inline constexpr int kRadiusLarge = 12;  // sheets, dialogs, cards
inline constexpr int kRadiusSmall = 8;   // fields, buttons
inline constexpr int kRadiusOutlinedField = 4;
inline constexpr int kBorderWidth = 1;
inline constexpr int kFocusRingWidth = 2;
inline constexpr int kHeaderHeight = 64;
inline constexpr int kListRowHeight = 56;
inline constexpr int kDayRowHeight = 80;
inline constexpr int kDayRowGap = 8;
// A sub-item's row is indented one step.
inline constexpr int kIndentStep = 24;
// The band a task's own colour paints at its row's start.
inline constexpr int kColorBarWidth = 4;
// The small icons within a line of text (a row's duration and start).
inline constexpr int kInlineIconSize = 16;
// A potential task's row is drawn faded, a done task's own colour at half strength.
inline constexpr int kFadedPercent = 60;
inline constexpr int kDoneFillPercent = 50;
// A plan that is off is drawn at half strength; a row's second line takes its text colour at
// this strength.
inline constexpr int kHalfStrengthPercent = 50;
inline constexpr int kSecondaryTextPercent = 70;
// The line through a deleted row's text: wider than a Chinese glyph's strokes, which the font's
// own one-pixel line runs along.
inline constexpr int kStrikeThroughWidth = 2;
// The shadow under a real task's row: light and dark theme.
inline constexpr int kShadowPercent = 12;
inline constexpr int kShadowPercentDark = 40;

// Overlays.
inline constexpr int kDrawerWidth = 304;
inline constexpr int kScrimAlphaPercent = 32;
inline constexpr int kSheetMaxWidth = 560;
inline constexpr int kSheetHandleWidth = 32;
inline constexpr int kSheetHandleHeight = 4;
inline constexpr int kDialogMinWidth = 320;
inline constexpr int kDialogMaxWidth = 560;
inline constexpr int kSnackbarMaxWidth = 560;
inline constexpr int kSnackbarBottomMargin = 16;
inline constexpr std::int64_t kSnackbarDurationMs = 4000;

// Icons.
inline constexpr int kRowIconSize = 20;
inline constexpr int kBarIconSize = 24;
inline constexpr int kPlaceholderIconSize = 48;

// Pickers.
inline constexpr int kWheelHeight = 96;
inline constexpr int kWheelRowHeight = 32;
inline constexpr int kChipGap = 8;
inline constexpr int kChipHeight = 28;
inline constexpr int kSelectListMaxRows = 8;
inline constexpr int kDialogRowHeight = 48;
inline constexpr int kDialogPadding = 24;

// States, as percentages of the content colour over its background.
inline constexpr int kHoverPercent = 8;
inline constexpr int kPressedPercent = 12;
inline constexpr int kDisabledPercent = 38;
inline constexpr int kSelectedTintPercent = 10;
inline constexpr int kHandleOpacityPercent = 40;
inline constexpr int kSheetMaxHeightPercent = 90;
// The new-item form fills this much of the window's height; its text field, when it takes
// several lines, grows up to this many before it scrolls.
inline constexpr int kNewItemSheetPercent = 80;
inline constexpr int kNewItemMaxLines = 5;
// A field that cannot be edited while its page works.
inline constexpr int kBusyTintPercent = 50;

// A box of lines that opens up: its height while closed, and how long opening or closing takes.
inline constexpr int kCollapsedLinesHeight = 105;
inline constexpr int kExpandAnimationMs = 200;

// The small progress bar of a page's busy row.
inline constexpr int kProgressBarWidth = 160;
inline constexpr int kProgressBarHeight = 4;

// The smallest window the pages are laid out for: a dialog at its least width with a page margin
// either side, and under the header room for the rows, the add-task bar and a dialog.
inline constexpr int kWindowMinWidth = 360;
inline constexpr int kWindowMinHeight = 480;

// The size the screenshot tool renders a window at.
inline constexpr int kShotWidth = 1150;
inline constexpr int kShotHeight = 750;

}  // namespace qm::pages::ui
