#pragma once

#include "pages/common/colorscheme.h"

namespace qm::engine {
struct TaskRowState;
struct PlanRowState;
}  // namespace qm::engine

// The colours the cards, segments and plates are painted with, apart from the painting, so that
// what the painters draw can be checked for contrast as numbers.
namespace qm::pages {

// A text colour that may carry alpha, as it shows over an opaque background.
Argb shownOver(Argb colour, Argb background);

// Black or white text (the near-black at its alpha) for an opaque colour painted under it.
Argb textOnPainted(Argb background);

// A card's colours. The background is opaque and is what lies under the text: a faded card is
// faded in its fill alone, so that it still hides a background image and its text stays sharp.
struct CardColors {
  Argb background = 0;
  Argb text = 0;
  Argb secondary = 0;
  // The style colour's bar at the card's start; 0 without a style colour.
  Argb bar = 0;
  // A line along the card's edge instead of the shadow; 0 for none.
  Argb outline = 0;
  // The leading check or selection toggle, on and off.
  Argb toggleOn = 0;
  Argb toggleOff = 0;
};

// A day list's task card: the style colour (faded when done), the muted done card, and the
// faded preview.
CardColors taskCardColors(const ColorScheme& scheme, const engine::TaskRowState& state, bool done);
// A plan card: the style colour, at half strength for a plan that is off.
CardColors planCardColors(const ColorScheme& scheme, const engine::PlanRowState& state);

// One segment of a segmented control: the chosen one filled in the primary colour.
struct SegmentColors {
  // 0 for an unfilled segment, which shows what lies under it.
  Argb fill = 0;
  Argb content = 0;
};
SegmentColors segmentColors(const ColorScheme& scheme, bool checked);

// A chip: a tag or one of a few choices. A chosen chip is filled in the primary colour, so that
// the choice shows at a glance (3:1 against the fill of the others, not only in its border).
struct ChipColors {
  Argb fill = 0;
  Argb content = 0;
};
ChipColors chipColors(const ColorScheme& scheme, bool checked);

// A part of a control (a focus ring against its neighbours, a chosen fill against the others)
// stands at least this far apart.
inline constexpr double kNonTextContrast = 3.0;

// The focus ring of a control with the fill given, on what lies around it. Its line along the
// control's edge stands apart from what lies around; where that line would vanish on the
// control's own fill (a filled button, the chosen segment), a second line just inside it stands
// apart from the fill.
struct FocusRingColors {
  Argb outer = 0;
  // 0 when the outer line stands apart from the fill as well.
  Argb inner = 0;
};
FocusRingColors focusRingColors(const ColorScheme& scheme, Argb fill, Argb around);

// The plate under a text or icon that would otherwise lie on the background image.
Argb plateColor(const ColorScheme& scheme);

}  // namespace qm::pages
