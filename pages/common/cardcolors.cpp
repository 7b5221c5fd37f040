#include "pages/common/cardcolors.h"

#include <cmath>

#include "engine/daytaskrows.h"
#include "engine/planlistitems.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// A style colour, which may carry its own alpha, as it shows over the page.
Argb styleOver(model::Color colour, Argb page) {
  return shownOver(colour.argb, page);
}

// The colour at the opacity (0 to 100 %) as its own alpha.
Argb withAlpha(Argb colour, int percent) {
  const auto alpha = static_cast<Argb>(std::lround(255.0 * percent / 100.0));
  return (alpha << 24) | (colour & 0xFFFFFFU);
}

}  // namespace

Argb shownOver(Argb colour, Argb background) {
  const double alpha = static_cast<double>((colour >> 24) & 0xFFU) / 255.0;
  Argb out = 0xFF000000U;
  for (const int shift : {16, 8, 0}) {
    const double f = static_cast<double>((colour >> shift) & 0xFFU);
    const double b = static_cast<double>((background >> shift) & 0xFFU);
    out |= static_cast<Argb>(std::lround(f * alpha + b * (1 - alpha))) << shift;
  }
  return out;
}

Argb textOnPainted(Argb background) {
  return engine::textColorOn(model::Color{background}).argb;
}

CardColors taskCardColors(const ColorScheme& s, const engine::TaskRowState& state, bool done) {
  CardColors c;
  c.background = s.surfaceContainer;
  c.text = s.onSurface;
  c.secondary = s.onSurfaceVariant;
  c.toggleOn = s.primary;
  c.toggleOff = s.onSurfaceVariant;
  if (state.fill) {
    c.bar = styleOver(*state.fill, s.surface);
    c.background = c.bar;
    if (done) {
      c.background = blend(c.background, ui::kDoneFillPercent, s.surface);
    }
    if (state.faded) {
      c.background = blend(c.background, ui::kFadedPercent, s.surface);
    }
    // Against the colour as painted, after every fade.
    c.text = textOnPainted(c.background);
    c.secondary = c.text;
    c.toggleOn = c.text;
    c.toggleOff = c.text;
  } else if (state.faded) {
    // A preview recedes in its fill and in the quieter text colour, never below 4.5:1.
    c.background = blend(s.surfaceContainer, ui::kFadedPercent, s.surface);
    c.text = s.onSurfaceVariant;
  } else if (state.muted) {
    c.background = s.surfaceVariant;
    c.text = s.onSurfaceVariant;
  }
  if (state.faded) {
    // Without its shadow a preview would melt into the page, the dark one most.
    c.outline = s.outline;
  }
  return c;
}

CardColors planCardColors(const ColorScheme& s, const engine::PlanRowState& state) {
  CardColors c;
  c.background = s.surfaceContainer;
  c.text = s.onSurface;
  c.secondary = withAlpha(s.onSurface, ui::kSecondaryTextPercent);
  c.toggleOn = s.primary;
  c.toggleOff = s.onSurfaceVariant;
  if (state.fill) {
    const Argb fill = styleOver(*state.fill, s.surface);
    c.background = state.halfStrength ? blend(fill, ui::kHalfStrengthPercent, s.surface) : fill;
    c.text = textOnPainted(c.background);
    c.secondary = c.text;
    c.toggleOn = c.text;
    c.toggleOff = c.text;
  } else if (state.halfStrength) {
    // A plan that is off reads quieter, at a contrast that still holds.
    c.text = s.onSurfaceVariant;
    c.secondary = s.onSurfaceVariant;
  }
  return c;
}

SegmentColors segmentColors(const ColorScheme& s, bool checked) {
  if (checked) {
    return {s.primary, s.onPrimary};
  }
  return {0, s.onSurface};
}

ChipColors chipColors(const ColorScheme& s, bool checked) {
  if (checked) {
    return {s.primary, s.onPrimary};
  }
  return {blend(s.primary, ui::kSelectedTintPercent, s.surface), s.onSurface};
}

FocusRingColors focusRingColors(const ColorScheme& s, Argb fill, Argb around) {
  // The theme's own colours first, in this order; black or white stands apart from anything.
  const auto apartFrom = [&s](Argb colour) {
    for (const Argb candidate : {s.primary, s.onPrimary, s.onSurface}) {
      if (contrastRatio(candidate, colour) >= kNonTextContrast) {
        return candidate;
      }
    }
    return shownOver(textOnPainted(colour), colour);
  };
  FocusRingColors ring;
  ring.outer = apartFrom(around);
  if (contrastRatio(ring.outer, fill) < kNonTextContrast) {
    ring.inner = apartFrom(fill);
  }
  return ring;
}

Argb plateColor(const ColorScheme& s) {
  return s.surfaceContainer;
}

}  // namespace qm::pages
