/*
 * Pins the colour arithmetic and the light and dark schemes derived from a seed colour. Plain
 * tests cover conversion to Lab and back, contrast, blending and tones outside sRGB. The
 * parameterised tests build a scheme for each preset in both modes, compare each role with the
 * tone tables the header provides, and then measure text contrast on the finished colours.
 */
#include "pages/common/colorscheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace qm::pages {
namespace {

// The theme colours the settings page offers.
const std::vector<Argb> kPresets{0xFF2196F3, 0xFF9C27B0, 0xFFE91E63,
                                 0xFFFF5722, 0xFF4CAF50, 0xFF4A8B9F};

std::string hexOf(Argb argb) {
  // "0x", eight digits and the closing zero make exactly eleven characters.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

TEST(ColorMath, LabOfKnownColoursAndBack) {
  EXPECT_NEAR(labFromArgb(0xFFFFFFFF).l, 100.0, 0.01);
  EXPECT_NEAR(labFromArgb(0xFF000000).l, 0.0, 0.01);
  // sRGB red: L* 53.24, a* 80.09, b* 67.20.
  const Lab red = labFromArgb(0xFFFF0000);
  EXPECT_NEAR(red.l, 53.24, 0.05);
  EXPECT_NEAR(red.a, 80.09, 0.1);
  EXPECT_NEAR(red.b, 67.20, 0.1);
  for (const Argb color : kPresets) {
    // The way back must be exact: the Lab values are kept fine enough that rounding to 8-bit
    // channels lands on the same colour.
    EXPECT_EQ(argbFromLab(labFromArgb(color)), color) << hexOf(color);
  }
  // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFF000000), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
  // Half of 255 is 127.5, which rounds up to 128, or 0x80, in each channel.
  EXPECT_EQ(blend(0xFFFFFFFF, 50, 0xFF000000), 0xFF808080U);
}

TEST(ColorMath, ATonePastTheGamutKeepsItsLightnessAndHueAndLosesChroma) {
  const HueChroma seed = hueChromaOf(0xFF4CAF50);
  // Tone 95 of a strong green does not fit sRGB at the seed's chroma.
  const Argb light = toneOf(seed.hue, seed.chroma, 95);
  const Lab lab = labFromArgb(light);
  EXPECT_NEAR(lab.l, 95, 0.5);
  const HueChroma out = hueChromaOf(light);
  EXPECT_LT(out.chroma, seed.chroma);
  // Hues are angles, so remainder folds the difference into -pi to pi. Hues of 0.01 and 2 pi -
  // 0.01 then differ by 0.02 and not by almost a full turn.
  EXPECT_NEAR(std::remainder(out.hue - seed.hue, 2 * std::numbers::pi), 0.0, 0.05);
}

struct SchemeCase {
  Argb seed;
  bool dark;
  // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in
  // readable form.
  friend void PrintTo(const SchemeCase& c, std::ostream* out) {
    *out << hexOf(c.seed) << (c.dark ? " dark" : " light");
  }
};

class PresetSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(PresetSchemes, RolesSitAtTheirTonesWithTheSeedsHue) {
  const auto [seed, dark] = GetParam();
  const ColorScheme scheme = colorSchemeFrom(seed, dark);
  const Tones& tones = dark ? kDarkTones : kLightTones;
  const std::pair<Argb, double> roles[] = {
      {scheme.primary, tones.primary},
      {scheme.onPrimary, tones.onPrimary},
      {scheme.primaryContainer, tones.primaryContainer},
      {scheme.onPrimaryContainer, tones.onPrimaryContainer},
      {scheme.surface, tones.surface},
      {scheme.onSurface, tones.onSurface},
      {scheme.surfaceContainer, tones.surfaceContainer},
      {scheme.surfaceVariant, tones.surfaceVariant},
      {scheme.onSurfaceVariant, tones.onSurfaceVariant},
      {scheme.outline, tones.outline},
      {scheme.error, tones.error},
      {scheme.onError, tones.onError},
      {scheme.errorContainer, tones.errorContainer},
      {scheme.onErrorContainer, tones.onErrorContainer},
  };
  for (const auto& [color, tone] : roles) {
    // Rounding to 8-bit channels moves L* by well under one unit.
    EXPECT_NEAR(labFromArgb(color).l, tone, 0.6) << hexOf(color);
  }
  const HueChroma key = hueChromaOf(seed);
  const HueChroma primary = hueChromaOf(scheme.primary);
  // The tolerance is in radians, about 3.4 degrees, and leaves room for the hue shift that 8-bit
  // rounding causes.
  EXPECT_NEAR(std::remainder(primary.hue - key.hue, 2 * std::numbers::pi), 0.0, 0.06)
      << hexOf(seed);
  EXPECT_EQ(scheme.dark, dark);
}

TEST_P(PresetSchemes, EveryTextRoleOnItsBackgroundReachesFourAndAHalfToOne) {
  const auto [seed, dark] = GetParam();
  // 4.5 to 1 is the WCAG AA minimum for text of normal size. It is measured on the final colours,
  // so a change to a tone table that hurts legibility fails here.
  for (const TextPair& pair : textPairs(colorSchemeFrom(seed, dark))) {
    EXPECT_GE(contrastRatio(pair.text, pair.background), 4.5)
        << hexOf(seed) << (dark ? " dark: " : " light: ") << pair.name << " " << hexOf(pair.text)
        << " on " << hexOf(pair.background);
  }
}

std::vector<SchemeCase> allPresets() {
  std::vector<SchemeCase> cases;
  for (const Argb seed : kPresets) {
    cases.push_back({seed, false});
    cases.push_back({seed, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, PresetSchemes, ::testing::ValuesIn(allPresets()),
                         [](const auto& testCase) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. Dropping "0xFF" and adding the mode turns 0xFF2196F3 into
                           // "2196F3Dark" or "2196F3Light".
                           return hexOf(testCase.param.seed).substr(4) +
                                  (testCase.param.dark ? "Dark" : "Light");
                         });

TEST(ColorScheme, TheSeedsAlphaDoesNotMatter) {
  // The two seeds differ only in their top byte, 0x00 against 0xFF.
  EXPECT_EQ(colorSchemeFrom(0x002196F3, false), colorSchemeFrom(0xFF2196F3, false));
}

}  // namespace
}  // namespace qm::pages
