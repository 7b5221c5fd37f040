/*
 * Derives a whole colour scheme from one seed colour and measures the contrast of the result. The
 * seed is taken from sRGB through linear light and XYZ to Lab, where only its hue and chroma are
 * kept. Each role then gets its lightness from a tone table, and toneOf lowers the chroma until
 * the colour can be shown before it goes back to sRGB. Luminance, contrast and blending work
 * directly on the ARGB values. All functions are free of shared mutable state, so they can be
 * called in any order.
 */
#include "pages/common/colorscheme.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// D65 white point.
constexpr double kWhiteX = 95.047;
constexpr double kWhiteY = 100.0;
constexpr double kWhiteZ = 108.883;

// The neutral roles keep a trace of the seed's hue.
constexpr double kNeutralChroma = 4;
constexpr double kNeutralVariantChroma = 8;
// The error roles come from one red whatever the seed.
constexpr Argb kErrorSeed = 0xFFB3261E;

// Undoes the sRGB curve for a channel of 0 to 255: channels up to 10 take the straight part, and
// 128 gives about 0.216.
double linearized(int channel) {
  const double value = channel / 255.0;
  return value <= 0.040449936 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double delinearized(double value) {
  // Negative values take the straight branch, so pow never gets a negative base, which would give
  // NaN.
  return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
}

int channelByte(double value) {
  // Clamping cuts each channel by itself, which can shift the hue; toneOf therefore looks for a
  // colour within range first.
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

double labF(double t) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double kappa = 24389.0 / 27.0;
  // The cube root and the line meet at e: there kappa * t is 8, and 24 / 116 equals the cube root.
  return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInverseF(double ft) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double kappa = 24389.0 / 27.0;
  const double cube = ft * ft * ft;
  // Comparing the cube with e picks the same branch as labF did, since labF(e) cubed is e again.
  return cube > e ? cube : (116.0 * ft - 16.0) / kappa;
}

// Linear sRGB (0 to 1) of a Lab colour, possibly outside 0 to 1.
std::array<double, 3> linearFromLab(const Lab& lab) {
  // The reverse of labFromArgb: lightness alone gives fy, and a and b are offsets from it. For
  // white (100, 0, 0) all three are 1, which leads back to the white point and to about 1 in each
  // channel.
  const double fy = (lab.l + 16.0) / 116.0;
  const double fx = lab.a / 500.0 + fy;
  const double fz = fy - lab.b / 200.0;
  const double x = labInverseF(fx) * kWhiteX / 100.0;
  const double y = labInverseF(fy) * kWhiteY / 100.0;
  const double z = labInverseF(fz) * kWhiteZ / 100.0;
  return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
          -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
          0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3>& rgb) {
  // Lets through values that floating-point rounding alone pushed past a limit; channelByte clamps
  // the rest.
  constexpr double slack = 1e-9;
  return std::all_of(rgb.begin(), rgb.end(),
                     [](double c) { return c >= -slack && c <= 1.0 + slack; });
}

Argb argbFromLinear(const std::array<double, 3>& rgb) {
  return 0xFF000000U | static_cast<Argb>(channelByte(delinearized(rgb[0]))) << 16 |
         static_cast<Argb>(channelByte(delinearized(rgb[1]))) << 8 |
         static_cast<Argb>(channelByte(delinearized(rgb[2])));
}

}  // namespace

// The alpha byte is ignored. XYZ is scaled to 100 to match the white point it is divided by.
Lab labFromArgb(Argb argb) {
  const double r = linearized(static_cast<int>((argb >> 16) & 0xFF));
  const double g = linearized(static_cast<int>((argb >> 8) & 0xFF));
  const double b = linearized(static_cast<int>(argb & 0xFF));
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) * 100.0;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) * 100.0;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) * 100.0;
  const double fx = labF(x / kWhiteX);
  const double fy = labF(y / kWhiteY);
  const double fz = labF(z / kWhiteZ);
  return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Argb argbFromLab(const Lab& lab) {
  // Does not check the range: a colour that sRGB cannot show comes out with clipped channels.
  return argbFromLinear(linearFromLab(lab));
}

HueChroma hueChromaOf(Argb argb) {
  const Lab lab = labFromArgb(argb);
  return HueChroma{std::atan2(lab.b, lab.a), std::hypot(lab.a, lab.b)};
}

// Keeps hue and tone and gives up chroma where needed, because the contrast between roles rests on
// their tones.
Argb toneOf(double hueRadians, double chroma, double tone) {
  const auto at = [&](double c) {
    return Lab{tone, c * std::cos(hueRadians), c * std::sin(hueRadians)};
  };
  if (inGamut(linearFromLab(at(chroma)))) {
    return argbFromLab(at(chroma));
  }
  // Chroma 0 is always inside; halve the interval to the largest chroma that still fits.
  double low = 0;
  double high = chroma;
  // Forty halvings narrow a chroma of 100 to about 1e-10, far below one channel step.
  for (int i = 0; i < 40; ++i) {
    const double middle = (low + high) / 2;
    if (inGamut(linearFromLab(at(middle)))) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // low is the last chroma found to fit, while high may lie just outside.
  return argbFromLab(at(low));
}

// Ignores alpha, so a translucent colour has to be blended over its background before it is
// measured.
double relativeLuminance(Argb argb) {
  return 0.2126 * linearized(static_cast<int>((argb >> 16) & 0xFF)) +
         0.7152 * linearized(static_cast<int>((argb >> 8) & 0xFF)) +
         0.0722 * linearized(static_cast<int>(argb & 0xFF));
}

double contrastRatio(Argb a, Argb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter: equal colours
  // give 1, black and white give 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes the encoded channel values, not linear light: 200 over 100 at 25 percent gives 125. The
// result is opaque, and the alpha of both inputs is ignored.
Argb blend(Argb foreground, int percent, Argb background) {
  const double alpha = std::clamp(percent, 0, 100) / 100.0;
  Argb out = 0xFF000000U;
  for (const int shift : {16, 8, 0}) {
    const double f = static_cast<double>((foreground >> shift) & 0xFF);
    const double b = static_cast<double>((background >> shift) & 0xFF);
    out |= static_cast<Argb>(std::lround(f * alpha + b * (1 - alpha))) << shift;
  }
  return out;
}

ColorScheme colorSchemeFrom(Argb seed, bool dark) {
  // The seed's own lightness is dropped, so a light and a dark seed of equal hue and chroma lead
  // to the same scheme.
  const HueChroma key = hueChromaOf(seed | 0xFF000000U);
  const HueChroma red = hueChromaOf(kErrorSeed);
  const Tones& t = dark ? kDarkTones : kLightTones;
  const auto primary = [&](double tone) { return toneOf(key.hue, key.chroma, tone); };
  const auto neutral = [&](double tone) { return toneOf(key.hue, kNeutralChroma, tone); };
  const auto variant = [&](double tone) { return toneOf(key.hue, kNeutralVariantChroma, tone); };
  const auto error = [&](double tone) { return toneOf(red.hue, red.chroma, tone); };
  // The designated initializers must stay in the order in which ColorScheme declares its fields.
  return ColorScheme{
      .dark = dark,
      .primary = primary(t.primary),
      .onPrimary = primary(t.onPrimary),
      .primaryContainer = primary(t.primaryContainer),
      .onPrimaryContainer = primary(t.onPrimaryContainer),
      .surface = neutral(t.surface),
      .onSurface = neutral(t.onSurface),
      .surfaceContainer = neutral(t.surfaceContainer),
      .surfaceVariant = variant(t.surfaceVariant),
      .onSurfaceVariant = variant(t.onSurfaceVariant),
      .outline = variant(t.outline),
      .error = error(t.error),
      .onError = error(t.onError),
      .errorContainer = error(t.errorContainer),
      .onErrorContainer = error(t.onErrorContainer),
  };
}

const std::vector<std::uint32_t>& themePalette() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::uint32_t> palette{0xFF2196F3, 0xFF9C27B0, 0xFFE91E63,
                                                  0xFFFF5722, 0xFF4CAF50, 0xFF4A8B9F};
  return palette;
}

std::vector<TextPair> textPairs(const ColorScheme& s) {
  // The selection tint is flattened over each ground it can lie on, since contrastRatio needs
  // opaque colours; a dialog's rows lie on surfaceContainer and so come out different.
  const Argb selectedRow = blend(s.primary, ui::kSelectedTintPercent, s.surface);
  const Argb selectedDialogRow = blend(s.primary, ui::kSelectedTintPercent, s.surfaceContainer);
  // Each entry names the text colour first and its background second. A new combination of roles
  // used for text has to be added here by hand to be part of the list.
  return {
      {"on-primary on primary", s.onPrimary, s.primary},
      {"on-primary-container on primary-container", s.onPrimaryContainer, s.primaryContainer},
      {"on-surface on surface", s.onSurface, s.surface},
      {"on-surface-variant on surface", s.onSurfaceVariant, s.surface},
      {"on-surface on surface-container", s.onSurface, s.surfaceContainer},
      {"on-surface-variant on surface-container", s.onSurfaceVariant, s.surfaceContainer},
      {"primary on surface-container", s.primary, s.surfaceContainer},
      {"error on surface-container", s.error, s.surfaceContainer},
      {"on-surface on surface-variant", s.onSurface, s.surfaceVariant},
      {"on-surface-variant on surface-variant", s.onSurfaceVariant, s.surfaceVariant},
      {"primary on surface", s.primary, s.surface},
      {"error on surface", s.error, s.surface},
      {"on-error on error", s.onError, s.error},
      {"on-error-container on error-container", s.onErrorContainer, s.errorContainer},
      {"on-surface on selected row", s.onSurface, selectedRow},
      {"primary on selected row", s.primary, selectedRow},
      {"on-surface on selected dialog row", s.onSurface, selectedDialogRow},
  };
}

}  // namespace qm::pages
