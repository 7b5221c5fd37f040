// Every text and mark the cards, segments and plates draw, over every theme colour and style
// colour a user can choose, light and dark, in each state a card takes, reaches 4.5:1 against
// what is painted under it; a focus ring and a chosen fill stand 3:1 apart from their neighbours.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/daytaskrows.h"
#include "engine/planlistitems.h"
#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/stylesection.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// The bound for text. Fills and focus rings are held to the lower 3:1 bound in their own
// expectations.
constexpr double kMinimum = 4.5;

std::string argbText(Argb argb) {
  // Room for "0x", eight hex digits and the terminating zero, as in 0xFF03A9F4.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

// The schemes of every theme colour, light and dark.
std::vector<ColorScheme> schemes() {
  // Each seed adds its light scheme and then its dark one, so the list is twice as long as the
  // theme palette.
  std::vector<ColorScheme> out;
  for (const std::uint32_t seed : themePalette()) {
    out.push_back(colorSchemeFrom(seed, false));
    out.push_back(colorSchemeFrom(seed, true));
  }
  return out;
}

// No style colour, then every colour of the style palette.
std::vector<std::optional<model::Color>> styleColours() {
  // The braces make a vector with one empty optional, not an empty vector, so cards without a
  // style colour are tested as well.
  std::vector<std::optional<model::Color>> out{std::nullopt};
  for (const model::Color& colour : paletteColors()) {
    out.emplace_back(colour);
  }
  return out;
}

// Gathers the pairs that miss the bound instead of failing at each one, so a single run shows the
// whole extent of a palette change. A test that fills it must end with expectNone, or the
// collected lines are never reported.
struct Failures {
  std::vector<std::string> lines;

  // The text as it shows over the background, against the background. The hover and press
  // layers are left out: they pass with the pointer, and near luminance 0.18 no text colour
  // could keep 4.5:1 under a layer of its own colour.
  void check(const std::string& what, Argb text, Argb background) {
    // Zero means that the part is not drawn, so there is nothing to read. A ratio for it would
    // compare the background with itself and give 1:1.
    if (text == 0) {
      return;
    }
    // A text colour may be translucent, so it is first laid over the background; its raw value
    // would give a ratio nobody sees.
    const double ratio = contrastRatio(shownOver(text, background), background);
    if (ratio < kMinimum) {
      lines.push_back(what + ": " + argbText(text) + " on " + argbText(background) + " is " +
                      std::to_string(ratio) + ":1");
    }
  }

  // The background must be opaque for the four ratios to mean anything: through a translucent card
  // the real contrast would depend on what lies below. That check is an expectation of its own and
  // does not go into the lines.
  void checkCard(const std::string& what, const CardColors& c) {
    EXPECT_EQ(c.background >> 24, 0xFFU) << what << ": a card hides what lies under it";
    check(what + " title", c.text, c.background);
    check(what + " subtitle", c.secondary, c.background);
    check(what + " toggle on", c.toggleOn, c.background);
    check(what + " toggle off", c.toggleOff, c.background);
  }
};

// Names a scheme by its primary colour and brightness, enough to find the failing combination in a
// message.
std::string schemeName(const ColorScheme& s) {
  return argbText(s.primary) + (s.dark ? " dark" : " light");
}

std::string colourName(const std::optional<model::Color>& colour) {
  return colour ? "style " + argbText(colour->argb) : "no style";
}

// Turns the collected lines into one expectation, whose message gives their number and then one
// failing pair per line.
void expectNone(const Failures& failures) {
  std::string all;
  for (const std::string& line : failures.lines) {
    all += line + "\n";
  }
  EXPECT_TRUE(failures.lines.empty()) << failures.lines.size() << " below 4.5:1:\n" << all;
}

TEST(PaletteContrast, TaskCardsInEveryStateKeepTheirTextReadable) {
  // The flags in the table below are positional: preview, done, deleted, selection. "done deleted"
  // sets two of them, to cover a card that combines both looks.
  struct State {
    const char* name;
    bool preview;
    bool done;
    bool deleted;
    bool selection;
  };
  const State states[] = {
      {"open", false, false, false, false},    {"done", false, true, false, false},
      {"preview", true, false, false, false},  {"deleted", false, false, true, false},
      {"selected", false, false, false, true}, {"done deleted", false, true, true, false},
  };
  Failures failures;
  for (const ColorScheme& scheme : schemes()) {
    for (const std::optional<model::Color>& colour : styleColours()) {
      for (const State& s : states) {
        engine::TaskRowState row;
        row.faded = s.preview;
        row.struckThrough = s.deleted;
        row.fill = colour;
        // A done task is muted only when it has no style colour. With one, the row keeps its fill
        // and the done state reaches taskCardColors through the separate argument.
        row.muted = s.done && !colour;
        // A preview has no leading control, whatever the other flags say; otherwise selection
        // replaces the done toggle.
        row.leading = s.preview     ? engine::RowLeading::none
                      : s.selection ? engine::RowLeading::selectionToggle
                                    : engine::RowLeading::doneToggle;
        // The toggle is checked for a selected row as well as for a done one, so both toggle
        // colours are exercised across the states.
        row.checked = s.selection || s.done;
        failures.checkCard(schemeName(scheme) + ", " + colourName(colour) + ", " + s.name + " task",
                           taskCardColors(scheme, row, s.done));
      }
    }
  }
  expectNone(failures);
}

TEST(PaletteContrast, APreviewIsFadedInItsFillAloneAndOpaque) {
  const ColorScheme light = colorSchemeFrom(themePalette().front(), false);
  engine::TaskRowState real;
  real.fill = model::Color{0xFF03A9F4U};
  // A copy that differs in the faded flag alone, so a difference between the two results comes
  // from fading.
  engine::TaskRowState preview = real;
  preview.faded = true;
  const CardColors full = taskCardColors(light, real, false);
  const CardColors faded = taskCardColors(light, preview, false);
  // The fade is mixed into an opaque colour over the page surface rather than expressed as alpha,
  // which keeps the card hiding what is beneath it.
  EXPECT_EQ(faded.background, blend(full.background, ui::kFadedPercent, light.surface));
  EXPECT_EQ(faded.text, textOnPainted(faded.background))
      << "the text is chosen against the faded colour, not the full one";
  EXPECT_EQ(faded.bar, full.bar) << "the bar still names the colour";
  EXPECT_NE(faded.outline, 0U) << "without its shadow a preview keeps an edge";
}

TEST(PaletteContrast, PlanCardsOnAndOffKeepTheirTextReadable) {
  Failures failures;
  for (const ColorScheme& scheme : schemes()) {
    for (const std::optional<model::Color>& colour : styleColours()) {
      // Off, deleted and selection are independent, giving eight variants for each scheme and
      // style colour. A card in selection mode is also chosen here.
      for (const bool off : {false, true}) {
        for (const bool deleted : {false, true}) {
          for (const bool selection : {false, true}) {
            engine::PlanRowState row;
            row.fill = colour;
            row.halfStrength = off;
            row.struckThrough = deleted;
            row.selectionMode = selection;
            row.chosen = selection;
            failures.checkCard(schemeName(scheme) + ", " + colourName(colour) +
                                   (off ? ", off" : ", on") + (deleted ? ", deleted" : "") +
                                   (selection ? ", chosen" : "") + " plan",
                               planCardColors(scheme, row));
          }
        }
      }
    }
  }
  expectNone(failures);
}

TEST(PaletteContrast, AnyColourTakesATextThatReachesFourAndAHalfToOne) {
  // A colour picked freely may lie anywhere: a grid over the whole cube.
  Failures failures;
  // Steps of 15 land on both 0 and 255, since 17 times 15 is 255. That gives 18 values per channel
  // and 5832 fills, with pure black, white and the primaries among them.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        // Shifts bind tighter than the bitwise or, so r 15, g 30, b 45 becomes 0xFF0F1E2D, with
        // the top byte making it opaque.
        const Argb fill = 0xFF000000U | static_cast<Argb>(r << 16 | g << 8 | b);
        failures.check("text on " + argbText(fill), textOnPainted(fill), fill);
      }
    }
  }
  expectNone(failures);
}

TEST(PaletteContrast, SegmentsAreReadableAndTheChosenOneStandsOut) {
  Failures failures;
  for (const ColorScheme& scheme : schemes()) {
    const std::string name = schemeName(scheme);
    // Segments lie on a card (the settings sections) or straight on the page.
    for (const Argb under : {scheme.surfaceContainer, scheme.surface}) {
      const SegmentColors chosen = segmentColors(scheme, true);
      const SegmentColors other = segmentColors(scheme, false);
      // A fill of zero means the segment paints none and the surface beneath shows through, so
      // that surface is what both the text and the neighbouring segment are measured against.
      const Argb chosenFill = chosen.fill != 0 ? chosen.fill : under;
      const Argb otherFill = other.fill != 0 ? other.fill : under;
      failures.check(name + " chosen segment", chosen.content, chosenFill);
      failures.check(name + " other segment", other.content, otherFill);
      // A fill apart from its neighbour's as a control's own parts need (3:1).
      EXPECT_GE(contrastRatio(chosenFill, otherFill), 3.0)
          << name << ": the chosen segment " << argbText(chosenFill) << " beside "
          << argbText(otherFill);
    }
  }
  expectNone(failures);
}

TEST(PaletteContrast, ChosenChipsStandApartFromTheOthersAndKeepTheirTextReadable) {
  Failures failures;
  for (const ColorScheme& scheme : schemes()) {
    const std::string name = schemeName(scheme);
    const ChipColors chosen = chipColors(scheme, true);
    const ChipColors other = chipColors(scheme, false);
    // Unlike segments, chips are measured on their own fill with no fallback to the surface, so
    // chipColors has to give a painted fill in both states.
    failures.check(name + " chosen chip", chosen.content, chosen.fill);
    failures.check(name + " other chip", other.content, other.fill);
    // A tag chip beside a chosen one, and a choice chip (no fill of its own) on a dialog or a
    // page.
    for (const Argb neighbour : {other.fill, scheme.surfaceContainer, scheme.surface}) {
      EXPECT_GE(contrastRatio(chosen.fill, neighbour), kNonTextContrast)
          << name << ": the chosen chip " << argbText(chosen.fill) << " beside "
          << argbText(neighbour);
    }
  }
  expectNone(failures);
}

// The ring stands apart from what lies around the control, and either it or its inner line
// from the control's own fill.
void expectRingStandsOut(const std::string& what, const ColorScheme& scheme, Argb fill,
                         Argb around) {
  // The ring is computed from the same fill and surroundings it is then judged against, so callers
  // must pass the colours really painted there.
  const FocusRingColors ring = focusRingColors(scheme, fill, around);
  EXPECT_GE(contrastRatio(ring.outer, around), kNonTextContrast)
      << what << ": the ring " << argbText(ring.outer) << " around it on " << argbText(around);
  // An inner colour of zero means there is no second line; the outer ring then borders the fill
  // itself and must contrast with it too.
  const Argb onFill = ring.inner != 0 ? ring.inner : ring.outer;
  EXPECT_GE(contrastRatio(onFill, fill), kNonTextContrast)
      << what << ": the ring " << argbText(onFill) << " on the fill " << argbText(fill);
}

TEST(PaletteContrast, AFocusRingStandsApartFromTheControlAndFromWhatLiesAroundIt) {
  for (const ColorScheme& scheme : schemes()) {
    const std::string name = schemeName(scheme);
    // Pages and the raised surfaces of dialogs, sheets and the settings cards.
    for (const Argb around : {scheme.surface, scheme.surfaceContainer}) {
      // Controls that paint no fill are listed with the surrounding colour as their fill, so their
      // ring has the same colour on both sides.
      const std::pair<const char*, Argb> controls[] = {
          {"filled button", scheme.primary},
          {"tonal button", scheme.primaryContainer},
          {"outlined or text button, field", around},
          {"chip", chipColors(scheme, false).fill},
          {"chosen chip", chipColors(scheme, true).fill},
          {"chosen segment", segmentColors(scheme, true).fill},
          {"other segment", around},
      };
      for (const auto& [control, fill] : controls) {
        expectRingStandsOut(name + " " + control, scheme, fill, around);
      }
    }
    // The header is painted in the primary colour, so fill and surroundings are equal and a
    // primary ring would have a contrast of 1:1.
    expectRingStandsOut(name + " header button", scheme, scheme.primary, scheme.primary);
    for (const std::optional<model::Color>& colour : styleColours()) {
      for (const bool done : {false, true}) {
        engine::TaskRowState row;
        row.fill = colour;
        // The same rule as for the task cards above: done mutes a row only when no style colour is
        // set.
        row.muted = done && !colour;
        // Cards are tested on the page surface alone, while the controls above are tested on
        // raised surfaces as well.
        expectRingStandsOut(
            name + ", " + colourName(colour) + (done ? ", done" : "") + " task card", scheme,
            taskCardColors(scheme, row, done).background, scheme.surface);
      }
      engine::PlanRowState plan;
      plan.fill = colour;
      expectRingStandsOut(name + ", " + colourName(colour) + " plan card", scheme,
                          planCardColors(scheme, plan).background, scheme.surface);
      // Without a style colour there is no swatch to ring.
      if (colour) {
        // A colour swatch's ring lies inside it, on its colour on both sides.
        const Argb swatch = shownOver(colour->argb, scheme.surfaceContainer);
        expectRingStandsOut(name + ", " + colourName(colour) + " swatch", scheme, swatch, swatch);
      }
    }
  }
}

// Pins the three outcomes of focusRingColors: a plain primary ring, a primary ring with an inner
// line, and a ring in the contrasting colour.
TEST(PaletteContrast, ARingThatWouldVanishOnTheFillGetsALineInside) {
  const ColorScheme light = colorSchemeFrom(themePalette().front(), false);
  const FocusRingColors onPage = focusRingColors(light, light.surface, light.surface);
  EXPECT_EQ(onPage.outer, light.primary) << "the ring of every page is the primary colour";
  EXPECT_EQ(onPage.inner, 0U) << "a ring that stands out needs no second line";
  // The surroundings are the page, so the outer ring can stay primary, but it merges with the
  // primary fill. The inner line in onPrimary separates the two.
  const FocusRingColors onFilled = focusRingColors(light, light.primary, light.surface);
  EXPECT_EQ(onFilled.outer, light.primary);
  EXPECT_EQ(onFilled.inner, light.onPrimary);
  // Here the surroundings are primary too, so the outer ring itself changes to onPrimary. It then
  // stands out from the fill as well, and no inner line is needed.
  const FocusRingColors onHeader = focusRingColors(light, light.primary, light.primary);
  EXPECT_EQ(onHeader.outer, light.onPrimary);
  EXPECT_EQ(onHeader.inner, 0U);
}

TEST(PaletteContrast, TextOnAPlateIsReadableWhateverTheImageBehindIt) {
  Failures failures;
  for (const ColorScheme& scheme : schemes()) {
    const Argb plate = plateColor(scheme);
    // Opacity is what makes the ratios below hold for every image: with any alpha, the colour
    // behind the text would vary with the picture.
    EXPECT_EQ(plate >> 24, 0xFFU) << "the plate hides the image";
    const std::string name = schemeName(scheme) + " plate: ";
    failures.check(name + "text", scheme.onSurface, plate);
    // The muted colour is held to the same 4.5:1 as the main text, with no allowance for being
    // secondary.
    failures.check(name + "muted text", scheme.onSurfaceVariant, plate);
    failures.check(name + "link and icon", scheme.primary, plate);
    failures.check(name + "error", scheme.error, plate);
  }
  expectNone(failures);
}

}  // namespace
}  // namespace qm::pages
