/*
 * Turns a colour scheme into a palette and a style sheet and puts both on the running application.
 * ThemeFollower derives the scheme from the settings and hands it to applyTheme, which stores it
 * in active() before it touches the palette or the sheet, because the event filter and the
 * painters read it from there. The sheet is a template whose placeholders styleSheetFor fills from
 * one table of names. sheetFill repeats in code the fills that some of the sheet's rules give, for
 * paintFocusLineOnFill to draw on, so those rules and sheetFill have to change together.
 */
#include "pages/common/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "model/settingsmodel.h"
#include "pages/common/cardcolors.h"
#include "pages/common/focusorder.h"
#include "pages/common/keyboardpaths.h"
#include "pages/common/uimetrics.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Below this lightness (0 to 255) a window counts as dark.
constexpr int kMidLightness = 128;

// The one scheme in force, made on first use, so it holds the light scheme of the default colour
// until applyTheme assigns another. The assignment is made in place through this reference.
ColorScheme& active() {
  static ColorScheme scheme = colorSchemeFrom(model::SettingsModel::defaultThemeColor, false);
  return scheme;
}

// The style sheet's "color" gives a text field's placeholder the text colour at half its alpha,
// which no field background keeps at 4.5:1; this puts the palette's own placeholder colour back
// on every field each time the sheet has styled it: before it is first shown (the Polish event
// comes before the sheet's polish, Show after it) and whenever it is styled again (a new theme,
// a new role).
class PlaceholderInk final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Installed on the application, this sees the events of all its objects, so the cheap test of
  // the event type comes before the class checks by name. It only adjusts the palette: the event
  // then goes on to the field through the base class's answer.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::StyleChange) && watched->isWidgetType() &&
        (watched->inherits("QLineEdit") || watched->inherits("QPlainTextEdit") ||
         watched->inherits("QTextEdit"))) {
      // isWidgetType has already shown that this is a widget, so no dynamic cast is needed.
      // inherits also accepts subclasses, which is how a QTextBrowser, being a QTextEdit, gets the
      // colour too.
      auto* field = static_cast<QWidget*>(watched);
      const QColor ink = toQColor(active().onSurfaceVariant);
      QPalette palette = field->palette();
      bool changed = false;
      // The groups are compared one by one because the sheet may have changed the colour in some
      // of them only. setPalette is called only after a real difference, since it sends the field
      // a change event of its own and these events come often.
      for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, QPalette::PlaceholderText) != ink) {
          palette.setColor(group, QPalette::PlaceholderText, ink);
          changed = true;
        }
      }
      if (changed) {
        field->setPalette(palette);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// Writes the six digits of red, green and blue from the highest down and leaves the alpha out:
// 0xFF336699 starts at shift 20 with the 3 and ends as "#336699". A colour that needs its opacity
// in the sheet goes through rgba instead.
std::string hex(Argb argb) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (int shift = 20; shift >= 0; shift -= 4) {
    out += digits[(argb >> shift) & 0xF];
  }
  return out;
}

// The percentage takes the place of the colour's own alpha, which is ignored: 0xFF336699 at 8
// gives "rgba(51, 102, 153, 8%)".
std::string rgba(Argb argb, int percent) {
  return "rgba(" + std::to_string((argb >> 16) & 0xFF) + ", " + std::to_string((argb >> 8) & 0xFF) +
         ", " + std::to_string(argb & 0xFF) + ", " + std::to_string(percent) + "%)";
}

// The sheet with {role} for a colour, {role/state} for it at the state's opacity, and {name}
// for a size or weight. A focused control's ring is its border; "outline: none" keeps the
// style's own focus rectangle from being drawn inside it as well, through the label's last letter.
constexpr const char* kSheet = R"(
QWidget { color: {onSurface}; }
QDialog, QMenu { background: {surfaceContainer}; }
QToolTip { background: {onSurface}; color: {surface}; border: none; padding: {gap4}px {gap8}px; }

*[qmType="title"] { font-size: {title}px; font-weight: {medium}; }
*[qmType="subtitle"] { font-size: {subtitle}px; font-weight: {regular}; }
*[qmType="body"] { font-size: {body}px; font-weight: {regular}; }
*[qmType="label"] { font-size: {label}px; font-weight: {medium}; }
*[qmType="caption"] { font-size: {caption}px; font-weight: {regular}; }
*[qmType="monospace"] { font-size: {monospace}px; }

*[qmRole="page"] { background: {surface}; }
*[qmRole="headerBar"] { background: {primary}; color: {onPrimary}; }
*[qmRole="headerBar"] QLabel { color: {onPrimary}; background: transparent; }
*[qmRole="bottomBar"] { background: {surface}; border-top: {border}px solid {outline}; }
*[qmRole="divider"] { background: {outline}; }
*[qmRole="outlinedBox"] { border: {border}px solid {outline}; border-radius: {radiusSmall}px; }
QLabel[qmRole="error"] { color: {error}; }
QLabel[qmRole="muted"] { color: {onSurfaceVariant}; }
QLabel[qmRole="selected"] { color: {primary}; font-weight: {medium}; }
QLabel[qmRole="snackbar"] { background: {onSurface}; color: {surface}; border-radius: {radiusSmall}px;
  padding: {gap12}px {gap16}px; }
QLabel[qmRole="snackbarError"] { background: {error}; color: {onError}; border-radius: {radiusSmall}px;
  padding: {gap12}px {gap16}px; }
*[qmRole="sheet"] { background: {surfaceContainer}; border-top-left-radius: {radiusLarge}px;
  border-top-right-radius: {radiusLarge}px; }
*[qmRole="sheetHandle"] { background: {onSurfaceVariant/handle}; border-radius: {handleRadius}px; }
*[qmRole="drawer"] { background: {surfaceContainer}; }
*[qmRole="placeholder"] { background: {errorContainer}; color: {onErrorContainer}; }
*[qmRole="placeholder"] QLabel { color: {onErrorContainer}; background: transparent; }

QPushButton { min-height: {control}px; padding: 0px {gap16}px; border-radius: {radiusSmall}px;
  border: {border}px solid {outline}; background: {surface}; color: {primary}; font-size: {label}px;
  font-weight: {medium}; outline: none; }
QPushButton:hover { background: {primary/hover}; }
QPushButton:pressed { background: {primary/pressed}; }
QPushButton:focus { border: {ring}px solid {primary}; padding: 0px {buttonPaddingFocused}px; }
QPushButton:disabled { color: {onSurface/disabled}; border-color: {onSurface/pressed}; }
QPushButton[qmRole="text"], QPushButton[qmRole="textError"], QPushButton[qmRole="textStrong"] {
  border: {ring}px solid transparent; background: transparent; padding: 0px {gap12}px; }
QPushButton[qmRole="text"]:hover, QPushButton[qmRole="textStrong"]:hover { background: {primary/hover}; }
QPushButton[qmRole="text"]:pressed, QPushButton[qmRole="textStrong"]:pressed { background: {primary/pressed}; }
QPushButton[qmRole="textStrong"] { font-weight: {bold}; }
QPushButton[qmRole="textError"] { color: {error}; }
QPushButton[qmRole="textError"]:hover { background: {error/hover}; }
QPushButton[qmRole="textError"]:pressed { background: {error/pressed}; }
QPushButton[qmRole="text"]:focus, QPushButton[qmRole="textError"]:focus,
QPushButton[qmRole="textStrong"]:focus { border: {ring}px solid {primary}; }
QPushButton[qmRole="tonal"] { background: {primaryContainer}; color: {onPrimaryContainer};
  border: {ring}px solid {primaryContainer}; }
QPushButton[qmRole="tonal"]:hover { background: {primaryContainerHover}; }
QPushButton[qmRole="tonal"]:focus { border: {ring}px solid {primary}; padding: 0px {gap16}px; }
QPushButton[qmRole="filled"] { background: {primary}; color: {onPrimary}; border: {ring}px solid {primary}; }
QPushButton[qmRole="filled"]:focus { border: {ring}px solid {primary}; padding: 0px {gap16}px; }
QPushButton[qmRole="outlinedError"] { background: transparent; color: {error};
  border: {border}px solid {error}; }
QPushButton[qmRole="outlinedError"]:hover { background: {error/hover}; }
QPushButton[qmRole="outlinedError"]:pressed { background: {error/pressed}; }
QPushButton[qmRole="outlinedError"]:focus { border: {ring}px solid {primary}; }
QPushButton[qmRole="onPrimaryText"] { background: transparent; color: {onPrimary};
  border: {ring}px solid transparent; padding: 0px {gap12}px; }
QPushButton[qmRole="onPrimaryText"]:hover { background: {onPrimary/hover}; }
QPushButton[qmRole="onPrimaryText"]:pressed { background: {onPrimary/pressed}; }
QPushButton[qmRole="onPrimaryText"]:focus { border: {ring}px solid {onPrimary}; }
QPushButton[qmRole="onPrimaryText"]:disabled { color: {onPrimary/disabled}; }
QPushButton[qmRole="chip"], QPushButton[qmRole="choiceChip"] { min-height: {chip}px;
  max-height: {chip}px; padding: 0px {gap12}px; border-radius: {chipRadius}px;
  border: {border}px solid transparent; background: {chipFill}; color: {onSurface};
  font-family: "{monospaceFamily}"; font-size: {monospace}px; font-weight: {regular}; }
QPushButton[qmRole="choiceChip"] { border: {border}px solid {outline}; background: transparent;
  font-family: "{fontFamily}"; font-size: {label}px; font-weight: {medium}; }
QPushButton[qmRole="chip"]:hover, QPushButton[qmRole="choiceChip"]:hover { background: {chipHover}; }
QPushButton[qmRole="chip"]:focus, QPushButton[qmRole="choiceChip"]:focus {
  border: {ring}px solid {primary}; padding: 0px {chipPaddingFocused}px; }
QPushButton[qmRole="chip"]:checked, QPushButton[qmRole="choiceChip"]:checked {
  background: {chipChosen}; color: {onChipChosen}; border: {border}px solid {chipChosen}; }
QPushButton[qmRole="chip"]:checked:hover, QPushButton[qmRole="choiceChip"]:checked:hover {
  background: {primaryHover}; }
QPushButton[qmRole="chip"]:checked:focus, QPushButton[qmRole="choiceChip"]:checked:focus {
  border: {ring}px solid {chipChosen}; }
QPushButton[qmRole="link"] { background: transparent; color: {primary}; text-decoration: underline;
  border: {ring}px solid transparent; padding: 0px {gap4}px; min-height: 0px; }
QPushButton[qmRole="link"]:hover { background: {primary/hover}; }
QPushButton[qmRole="link"]:focus { border: {ring}px solid {primary}; }
*[qmRole="notice"] { background: {surfaceVariant}; border-radius: {radiusSmall}px; }
QLabel[qmRole="noticeText"] { color: {onSurfaceVariant}; background: transparent; }
*[qmRole="plate"] { background: {plate}; border-radius: {radiusLarge}px; }
QLabel[qmPlate="true"] { background: {plate}; border-radius: {radiusSmall}px;
  padding: {gap4}px {gap12}px; }
QPushButton[qmPlate="true"] { background: {plate}; }
QPushButton[qmPlate="true"]:hover { background: {plateHover}; }
QPushButton[qmPlate="true"]:pressed { background: {platePressed}; }
QToolButton[qmPlate="true"] { background: {plate}; }
QToolButton[qmPlate="true"]:hover { background: {plateHover}; }
QToolButton[qmPlate="true"]:pressed { background: {platePressed}; }
*[qmRole="floatingPanel"] { background: {surfaceContainer}; border-radius: {radiusLarge}px; }
QLabel[qmRole="bannerChip"], QLabel[qmRole="bannerChipWarning"], QLabel[qmRole="bannerTag"] {
  min-height: {chip}px; max-height: {chip}px; padding: 0px {gap12}px; border-radius: {chipRadius}px;
  background: {chipFill}; color: {onSurface}; }
QLabel[qmRole="bannerChipWarning"] { background: {errorContainer}; color: {onErrorContainer}; }
QLabel[qmRole="bannerTag"] { padding: 0px {gap8}px; font-family: "{monospaceFamily}"; }

QToolButton { border: {ring}px solid transparent; border-radius: {iconRadius}px; background: transparent;
  color: {onSurfaceVariant}; min-width: {control}px; min-height: {control}px; }
QToolButton:hover { background: {onSurface/hover}; }
QToolButton:pressed { background: {onSurface/pressed}; }
QToolButton:focus { border: {ring}px solid {primary}; }
QToolButton[qmRole="onPrimaryIcon"] { color: {onPrimary}; }
QToolButton[qmRole="onPrimaryIcon"]:hover { background: {onPrimary/hover}; }
QToolButton[qmRole="onPrimaryIcon"]:focus { border: {ring}px solid {onPrimary}; }
QToolButton[qmRole="filledIcon"] { background: {primary}; color: {onPrimary};
  border: {ring}px solid {primary}; }
QToolButton[qmRole="filledIcon"]:hover { background: {primaryHover}; }
QToolButton[qmRole="filledIcon"]:pressed { background: {primaryPressed}; }
QToolButton[qmRole="filledIcon"]:focus { border: {ring}px solid {primary}; }
QToolButton[qmRole="filledIcon"]:disabled { background: {onSurface/pressed}; color: {onSurface/disabled}; }
QToolButton::menu-indicator { image: none; width: 0px; }

QLineEdit { min-height: {fieldInner}px; padding: 0px {gap12}px; border: {border}px solid {outline};
  border-radius: {radiusSmall}px; background: {surface}; color: {onSurface};
  selection-background-color: {primary}; selection-color: {onPrimary}; font-size: {body}px; }
QLineEdit:focus { border: {ring}px solid {primary}; padding: 0px {fieldPaddingFocused}px; }
QLineEdit[qmRole="outlined"] { border-radius: {radiusField}px; }
QLineEdit[qmInvalid="true"] { border: {border}px solid {error}; }
QLineEdit[qmInvalid="true"]:focus { border: {ring}px solid {error}; }
QLineEdit[qmRole="borderless"], QPlainTextEdit[qmRole="borderless"] {
  border: {ring}px solid transparent; border-radius: {radiusSmall}px; background: transparent;
  padding: 0px {gap8}px; }
QLineEdit[qmRole="borderless"]:focus, QPlainTextEdit[qmRole="borderless"]:focus {
  border: {ring}px solid {primary}; padding: 0px {gap8}px; }

QPlainTextEdit { padding: {gap4}px {gap8}px; border: {border}px solid {outline};
  border-radius: {radiusField}px; background: {surface}; color: {onSurface};
  selection-background-color: {primary}; selection-color: {onPrimary}; font-size: {body}px; }
QPlainTextEdit:focus { border: {ring}px solid {primary};
  padding: {textPaddingFocusedV}px {textPaddingFocusedH}px; }
QPlainTextEdit[qmBusy="true"] { background: {surfaceVariant/busy}; }

QListView { background: {surface}; border: none; outline: none; }
QDialog QListView { background: transparent; }
qm--pages--ReorderListView { background: transparent; }
QScrollArea { background: transparent; border: none; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surfaceContainer}; }
QCalendarWidget QToolButton { color: {onSurface}; }
QScrollBar:vertical { background: transparent; width: {gap8}px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: {gap8}px; margin: 0px; }
QScrollBar::handle { background: {onSurfaceVariant/handle}; border-radius: {gap4}px; }
QScrollBar::handle:vertical { min-height: {control}px; }
QScrollBar::handle:horizontal { min-width: {control}px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QMenu { border: {border}px solid {outline}; padding: {gap4}px 0px; }
QMenu::item { padding: {gap8}px {gap24}px; color: {onSurface}; }
QMenu::item:selected { background: {primaryContainer}; color: {onPrimaryContainer}; }

QTextBrowser { border: {ring}px solid transparent; background: transparent; }
QTextBrowser:focus, QScrollArea:focus { border: {ring}px solid {primary}; }
)";

}  // namespace

// fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would drop it and make
// every colour opaque.
QColor toQColor(Argb argb) {
  return QColor::fromRgba(argb);
}

QColor withOpacity(Argb argb, int percent) {
  QColor color = toQColor(argb);
  // Replaces the alpha rather than scaling it: a colour that was already half transparent comes
  // out at 0.38 for 38 percent, not at 0.19.
  color.setAlphaF(static_cast<float>(percent) / 100.0F);
  return color;
}

// Colours what is drawn from the palette rather than by a rule of the sheet. Most roles get the
// same colour in every group; the text roles are the ones that tell a disabled control from an
// enabled one, so they are set group by group further down.
QPalette paletteFor(const ColorScheme& s) {
  QPalette palette;
  const auto set = [&](QPalette::ColorRole role, Argb argb) {
    palette.setColor(QPalette::All, role, toQColor(argb));
    palette.setColor(QPalette::Disabled, role, toQColor(argb));
  };
  set(QPalette::Window, s.surface);
  set(QPalette::Base, s.surface);
  set(QPalette::AlternateBase, s.surfaceVariant);
  set(QPalette::Button, s.surfaceVariant);
  set(QPalette::Light, s.surface);
  set(QPalette::Midlight, s.surfaceVariant);
  set(QPalette::Mid, s.outline);
  set(QPalette::Dark, s.outline);
  set(QPalette::Shadow, 0xFF000000U);
  set(QPalette::ToolTipBase, s.onSurface);
  set(QPalette::ToolTipText, s.surface);
  set(QPalette::Highlight, s.primary);
  set(QPalette::HighlightedText, s.onPrimary);
  set(QPalette::Link, s.primary);
  set(QPalette::LinkVisited, s.primary);
  set(QPalette::BrightText, s.onError);
  // Disabled text fades by the same percentage as {onSurface/disabled} in the sheet, so that a
  // control drawn from the palette and one drawn by a rule look alike when disabled.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, toQColor(s.onSurface));
    palette.setColor(QPalette::Inactive, role, toQColor(s.onSurface));
    palette.setColor(QPalette::Disabled, role, withOpacity(s.onSurface, ui::kDisabledPercent));
  }
  // PlaceholderInk puts this same colour back on text fields after the sheet has styled them, so a
  // change here needs the same change there.
  palette.setColor(QPalette::All, QPalette::PlaceholderText, toQColor(s.onSurfaceVariant));
  return palette;
}

// Works in two steps: it first gathers the text of every placeholder in one map, then copies the
// template and swaps each known {name} for its text. A name the map lacks is no error: it stays in
// the sheet as written, braces included, so a misspelt placeholder shows up as a rule that Qt
// cannot read.
QString styleSheetFor(const ColorScheme& s) {
  // Each placeholder's text, looked up while the template is copied once: one pass instead of a
  // search through the whole sheet per placeholder (the sheet is made before the first frame).
  std::map<std::string, std::string, std::less<>> values;
  // Each role is entered once as an opaque colour and once per state below, so these 14 roles and
  // 5 states make 84 names. A new rule can use any pairing, such as {error/pressed}, without an
  // entry of its own.
  const std::pair<const char*, Argb> roles[] = {
      {"primary", s.primary},
      {"onPrimary", s.onPrimary},
      {"primaryContainer", s.primaryContainer},
      {"onPrimaryContainer", s.onPrimaryContainer},
      {"surface", s.surface},
      {"onSurface", s.onSurface},
      {"surfaceContainer", s.surfaceContainer},
      {"surfaceVariant", s.surfaceVariant},
      {"onSurfaceVariant", s.onSurfaceVariant},
      {"outline", s.outline},
      {"error", s.error},
      {"onError", s.onError},
      {"errorContainer", s.errorContainer},
      {"onErrorContainer", s.onErrorContainer},
  };
  const std::pair<const char*, int> states[] = {
      {"hover", ui::kHoverPercent},       {"pressed", ui::kPressedPercent},
      {"disabled", ui::kDisabledPercent}, {"handle", ui::kHandleOpacityPercent},
      {"busy", ui::kBusyTintPercent},
  };
  for (const auto& [name, argb] : roles) {
    values.emplace(name, hex(argb));
    for (const auto& [state, percent] : states) {
      // These stay translucent and let whatever lies under the control show through. That suits
      // controls with a transparent background; the filled ones get the opaque mixtures below.
      values.emplace(std::string(name) + "/" + state, rgba(argb, percent));
    }
  }
  // A background in a :hover rule replaces the control's normal fill instead of lying over it. A
  // translucent colour here would let the page show through the button, so the state's tint is
  // mixed into the fill beforehand and written as an opaque colour.
  values.emplace("primaryContainerHover",
                 hex(blend(s.onPrimaryContainer, ui::kHoverPercent, s.primaryContainer)));
  // The plate and its two states start from the same plateColor, so that hovering or pressing
  // changes only the tint over it and not the ground itself.
  values.emplace("plate", hex(plateColor(s)));
  values.emplace("plateHover", hex(blend(s.onSurface, ui::kHoverPercent, plateColor(s))));
  values.emplace("platePressed", hex(blend(s.onSurface, ui::kPressedPercent, plateColor(s))));
  // A filled control's states: its content colour over the primary fill.
  values.emplace("primaryHover", hex(blend(s.onPrimary, ui::kHoverPercent, s.primary)));
  values.emplace("primaryPressed", hex(blend(s.onPrimary, ui::kPressedPercent, s.primary)));
  // Chip colours come from chipColors, which sheetFill asks as well; the focus line is therefore
  // worked out against the fill that the sheet really draws for a checked or an unchecked chip.
  values.emplace("chipFill", hex(chipColors(s, false).fill));
  values.emplace("chipChosen", hex(chipColors(s, true).fill));
  values.emplace("onChipChosen", hex(chipColors(s, true).content));
  // One mixture at the sum of the two percentages, not one tint laid over another: were they 12
  // and 8, this would be 20 percent of primary over the surface.
  values.emplace("chipHover",
                 hex(blend(s.primary, ui::kSelectedTintPercent + ui::kHoverPercent, s.surface)));
  // Plain numbers: the sheet itself writes "px" after a size and nothing after a weight. The
  // halved heights make fully rounded ends. The focused paddings keep border and padding at the
  // same sum: with a border of 1, a ring of 2 and a gap of 16, the padding becomes 15, and 1 + 16
  // equals 2 + 15. A new focus rule with a thicker border needs the same sum, or the label jumps
  // when focus arrives.
  const std::pair<const char*, int> sizes[] = {
      {"title", ui::kTitleSize},
      {"subtitle", ui::kSubtitleSize},
      {"body", ui::kBodySize},
      {"label", ui::kLabelSize},
      {"caption", ui::kCaptionSize},
      {"monospace", ui::kMonospaceSize},
      {"control", ui::kControlHeight},
      // The field's own height less its two borders.
      {"fieldInner", ui::kFieldHeight - 2 * ui::kBorderWidth},
      {"radiusLarge", ui::kRadiusLarge},
      {"radiusSmall", ui::kRadiusSmall},
      {"radiusField", ui::kRadiusOutlinedField},
      {"chip", ui::kChipHeight},
      {"chipRadius", ui::kChipHeight / 2},
      {"iconRadius", ui::kControlHeight / 2},
      {"handleRadius", ui::kSheetHandleHeight / 2},
      {"gap4", ui::kGap4},
      {"gap8", ui::kGap8},
      {"gap12", ui::kGap12},
      {"gap16", ui::kGap16},
      {"gap24", ui::kGap24},
      {"border", ui::kBorderWidth},
      {"ring", ui::kFocusRingWidth},
      // A focused field's or button's thicker border takes its room from the padding, so the
      // text stays put and keeps its edge.
      {"fieldPaddingFocused", ui::kGap12 - (ui::kFocusRingWidth - ui::kBorderWidth)},
      {"buttonPaddingFocused", ui::kGap16 - (ui::kFocusRingWidth - ui::kBorderWidth)},
      {"chipPaddingFocused", ui::kGap12 - (ui::kFocusRingWidth - ui::kBorderWidth)},
      {"textPaddingFocusedV", ui::kGap4 - (ui::kFocusRingWidth - ui::kBorderWidth)},
      {"textPaddingFocusedH", ui::kGap8 - (ui::kFocusRingWidth - ui::kBorderWidth)},
      {"regular", ui::kWeightRegular},
      {"medium", ui::kWeightMedium},
      {"bold", ui::kWeightBold},
  };
  // emplace keeps the first entry of a name and quietly ignores a second, so a size must not share
  // its name with a colour or with another size.
  for (const auto& [name, value] : sizes) {
    values.emplace(name, std::to_string(value));
  }
  // Both families are put between quotation marks by the sheet, so these are the bare names.
  values.emplace("monospaceFamily", ui::kMonospaceFamily);
  values.emplace("fontFamily", ui::kFontFamily);

  // A brace that does not close over a known name right away opens a rule and is copied.
  const std::string_view sheet = kSheet;
  std::string out;
  // A quarter more than the template, because a value is often longer than its placeholder
  // ("{primary/hover}" has 15 characters, "rgba(51, 102, 153, 8%)" has 22). It only spares
  // reallocations; the string still grows if that is too little.
  out.reserve(sheet.size() + sheet.size() / 4);
  std::size_t at = 0;
  // Each round copies the text up to the next opening brace and then deals with that brace. Every
  // branch either ends the loop or moves `at` past the brace, so the loop comes to an end whatever
  // the template holds.
  while (at < sheet.size()) {
    const std::size_t open = sheet.find('{', at);
    if (open == std::string_view::npos) {
      out.append(sheet.substr(at));
      break;
    }
    out.append(sheet.substr(at, open - at));
    // A placeholder has no space, line break or second brace inside it. In "QWidget { color:
    // {onSurface}; }" the search from the first brace stops at the space right behind it, so that
    // brace opens a rule; from the second it stops at "}", and "onSurface" is looked up. A rule
    // must therefore keep a space or a line break after its opening brace.
    const std::size_t close = sheet.find_first_of("{} \n", open + 1);
    if (close != std::string_view::npos && sheet[close] == '}') {
      // The map's std::less<> lets the piece of the template be looked up as it is, without making
      // a string for each placeholder.
      if (const auto found = values.find(sheet.substr(open + 1, close - open - 1));
          found != values.end()) {
        out.append(found->second);
        // Goes on behind the closing brace in the template, so the text just put in is not
        // searched for placeholders again: a value cannot refer to another name.
        at = close + 1;
        continue;
      }
    }
    out.push_back('{');
    // Only the brace itself is passed over, not the text up to where the search stopped, so a
    // placeholder that follows closely is still found in the next round.
    at = open + 1;
  }
  return QString::fromStdString(out);
}

// Can be called again for each new scheme: the setup happens on the first call that finds an
// application, the colours are replaced on every one. The setup comes first because the filter has
// to be in place when the sheet starts to style fields.
void applyTheme(const ColorScheme& scheme) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Without a QApplication, which includes a plain QCoreApplication, nothing happens at all: the
  // active scheme stays as it was and the setup is left for a later call.
  if (!app) {
    return;
  }
  static bool styled = false;
  if (!styled) {
    // create gives null for a style it does not know; the present style then stays and the rest of
    // the setup goes on. setStyle takes ownership of the new style. It comes before setPalette
    // because a change of style can bring its own standard palette with it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
      QApplication::setStyle(fusion);
    }
    // The keys come with the controls' look: whatever shows our controls has both.
    installKeyboardPaths(*app);
    // The ring the sheet draws is seen only on a control in view.
    scrollFocusIntoView();
    // The application is the filter's parent and deletes it, so nothing else has to hold it. A
    // second filter would only repeat the work, which is one reason for the flag.
    app->installEventFilter(new PlaceholderInk(app));
    styled = true;
  }
  // Must come before the next two calls. Setting the sheet sends style changes to the widgets, and
  // PlaceholderInk answers them with the colour it finds in active(); stored later, a switch from
  // light to dark would leave the fields with the light theme's placeholder colour.
  active() = scheme;
  QApplication::setPalette(paletteFor(scheme));
  // Makes Qt style every widget anew, by far the most costly step here, which is why ThemeFollower
  // does not call this function for a scheme it has already applied.
  app->setStyleSheet(styleSheetFor(scheme));
}

// The reference is to the live scheme and shows the new colours after the next applyTheme. A
// caller that wants to compare old and new has to take a copy.
const ColorScheme& activeColorScheme() {
  return active();
}

std::optional<SheetFill> sheetFill(const QWidget& control, const ColorScheme& s) {
  // As the sheet's rules above fill them.
  const QByteArray role = control.property("qmRole").toByteArray();
  // Needed for the checked state alone, since a chosen chip has another fill. The kinds of control
  // are told apart by class name, so subclasses of the two button classes are covered too.
  const auto* button = qobject_cast<const QAbstractButton*>(&control);
  if (control.inherits("QPushButton")) {
    if (role == "filled") {
      return SheetFill{s.primary, ui::kRadiusSmall};
    }
    if (role == "tonal") {
      return SheetFill{s.primaryContainer, ui::kRadiusSmall};
    }
    if ((role == "chip" || role == "choiceChip") && button) {
      // The radius is the sheet's {chipRadius}, worked out from the same height; the tool button
      // below does the same with {iconRadius}.
      return SheetFill{chipColors(s, button->isChecked()).fill, ui::kChipHeight / 2};
    }
  } else if (control.inherits("QToolButton") && role == "filledIcon") {
    return SheetFill{s.primary, ui::kControlHeight / 2};
  }
  // Roles such as "text" or "outlinedError" end here: their background is transparent or the plain
  // surface, on which the sheet's own ring can be seen.
  return std::nullopt;
}

// Has to be called from the control's paintEvent, after the control has drawn itself: a QPainter
// on a widget works only there, and drawn earlier the line would be covered by the sheet's fill.
void paintFocusLineOnFill(QWidget& control) {
  if (!control.hasFocus() || !control.isEnabled()) {
    return;
  }
  const ColorScheme& s = activeColorScheme();
  const std::optional<SheetFill> fill = sheetFill(control, s);
  if (!fill) {
    return;
  }
  const FocusRingColors ring = focusRingColors(s, fill->colour, s.surface);
  // Zero stands for "no inner line needed". It cannot be mistaken for a visible colour, since an
  // Argb of zero is fully transparent.
  if (ring.inner == 0) {
    return;
  }
  QPainter painter(&control);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(toQColor(ring.inner), ui::kFocusRingWidth));
  // Without a brush only the outline is drawn, and the label and the fill under it stay as they
  // are.
  painter.setBrush(Qt::NoBrush);
  // Just inside the sheet's ring, which keeps the outer edge.
  const qreal inset = ui::kFocusRingWidth * 1.5;
  // A pen is centred on its path, hence the one and a half widths: with a ring of 2 the inset is 3
  // and the line covers 2 to 4 pixels from the edge, right against the sheet's ring at 0 to 2. The
  // radius shrinks by the same inset to keep the curves parallel, and stops at 0 where it is
  // smaller than the inset.
  const qreal radius = std::max(0.0, fill->radius - inset);
  painter.drawRoundedRect(QRectF(control.rect()).adjusted(inset, inset, -inset, -inset), radius,
                          radius);
}

// The order matters: once follow has applied a scheme, the application's palette is ours, and its
// window colour would tell our own theme rather than the platform's. The theme is on the
// application when the constructor returns, so windows made after it start in the right colours.
ThemeFollower::ThemeFollower(state::ProviderContainer& container) {
  // The platform's palette before ours replaces it.
  m_systemDark = QGuiApplication::palette().color(QPalette::Window).lightness() < kMidLightness;
  const model::SettingsModel settings = container.read(services::settingsProvider);
  follow(settings.themeColor, static_cast<int>(settings.themeMode));
  // Should a notice bring the settings already read above, follow finds the same scheme and
  // returns. The callback holds `this`, so the object has to stay where it is, and its copying is
  // deleted. As the last member, the subscription is destroyed first, before the scheme that
  // follow writes to.
  m_subscription =
      container.listen(services::settingsProvider, [this](const model::SettingsModel& next) {
        follow(next.themeColor, static_cast<int>(next.themeMode));
      });
}

// Takes the mode as a number because the header does not include the settings model; the
// constructor and the callback cast to int, and the cast here turns it back.
void ThemeFollower::follow(std::uint32_t seed, int mode) {
  const auto themeMode = static_cast<model::ThemeMode>(mode);
  // An explicit dark or light mode wins over the platform. For the system mode the answer is the
  // one taken in the constructor, since by now the palette no longer tells it.
  const bool dark = themeMode == model::ThemeMode::dark ||
                    (themeMode == model::ThemeMode::system && m_systemDark);
  const ColorScheme next = colorSchemeFrom(seed, dark);
  // Settings can change in ways that leave the colours alone, and those must not restyle every
  // widget. m_applied covers the first call: a first scheme equal to the default-made m_scheme
  // would otherwise count as already applied, and the application would never get its style, keys
  // or sheet.
  if (m_applied && next == m_scheme) {
    return;
  }
  m_scheme = next;
  m_applied = true;
  applyTheme(m_scheme);
}

}  // namespace qm::pages
