#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// The colours of the theme, computed from one seed colour without Qt, so that their tones and
// contrasts can be checked as numbers.
namespace qm::pages {

// A colour held as ARGB, alpha in the top byte.
using Argb = std::uint32_t;

// CIE L*a*b* under D65, L* from 0 (black) to 100 (white).
struct Lab {
  double l = 0;
  double a = 0;
  double b = 0;
};

Lab labFromArgb(Argb argb);
// The nearest opaque sRGB colour (each channel rounded and clamped).
Argb argbFromLab(const Lab& lab);

// The seed's hue at the given chroma and tone (L*), the chroma lowered until the colour fits
// sRGB. A grey at that tone always fits, so the tone is kept up to rounding.
Argb toneOf(double hueRadians, double chroma, double tone);

// The hue (radians) and chroma of a colour in CIE LCh.
struct HueChroma {
  double hue = 0;
  double chroma = 0;
};
HueChroma hueChromaOf(Argb argb);

// Relative luminance (0 to 1) and the contrast ratio of two colours (1 to 21).
double relativeLuminance(Argb argb);
double contrastRatio(Argb a, Argb b);
// A colour drawn at the given opacity (0 to 100 %) over an opaque background.
Argb blend(Argb foreground, int percent, Argb background);

// The colour roles of one theme.
struct ColorScheme {
  bool dark = false;
  Argb primary = 0;
  Argb onPrimary = 0;
  Argb primaryContainer = 0;
  Argb onPrimaryContainer = 0;
  Argb surface = 0;
  Argb onSurface = 0;
  // Raised above the page: dialogs, sheets, drawers and menus.
  Argb surfaceContainer = 0;
  Argb surfaceVariant = 0;
  Argb onSurfaceVariant = 0;
  Argb outline = 0;
  Argb error = 0;
  Argb onError = 0;
  Argb errorContainer = 0;
  Argb onErrorContainer = 0;
  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The light or dark scheme of a seed colour: primary roles at the seed's hue and chroma, neutral
// roles at its hue with little chroma, error roles from a fixed red; each role at its own tone.
ColorScheme colorSchemeFrom(Argb seed, bool dark);

// The six theme colours the settings offer, in their order.
const std::vector<std::uint32_t>& themePalette();

// Every pair of a text role and the background it is drawn on, named for messages.
struct TextPair {
  std::string_view name;
  Argb text = 0;
  Argb background = 0;
};
std::vector<TextPair> textPairs(const ColorScheme& scheme);

// The tones of the roles, for the light and the dark scheme.
struct Tones {
  double primary, onPrimary, primaryContainer, onPrimaryContainer;
  double surface, onSurface, surfaceContainer, surfaceVariant, onSurfaceVariant, outline;
  double error, onError, errorContainer, onErrorContainer;
};
inline constexpr Tones kLightTones{40, 100, 90, 10, 98, 10, 94, 90, 30, 50, 40, 100, 90, 10};
inline constexpr Tones kDarkTones{80, 20, 30, 90, 6, 90, 12, 30, 80, 60, 80, 20, 30, 90};

}  // namespace qm::pages
