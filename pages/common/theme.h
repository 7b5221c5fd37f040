#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <memory>
#include <optional>

#include "model/subscription.h"
#include "pages/common/colorscheme.h"

class QWidget;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

QColor toQColor(Argb argb);
// The colour at the given opacity (0 to 100 %).
QColor withOpacity(Argb argb, int percent);

QPalette paletteFor(const ColorScheme& scheme);
// The one style sheet of the application: roles, type and states of every control.
QString styleSheetFor(const ColorScheme& scheme);

// Puts the scheme on the running application: the Fusion style and the shared keys of the
// controls (installKeyboardPaths) once, the palette and the style sheet. Widgets that paint by
// hand read activeColorScheme.
void applyTheme(const ColorScheme& scheme);
const ColorScheme& activeColorScheme();

// The fill the style sheet gives a control in its present role and state, and the radius of its
// corners; none for a control it leaves without a fill of its own. For painters that draw over
// what the sheet drew.
struct SheetFill {
  Argb colour = 0;
  int radius = 0;
};
std::optional<SheetFill> sheetFill(const QWidget& control, const ColorScheme& scheme);

// The inner line of the focus ring of a focused control that the sheet fills, where the sheet's
// one border would vanish on the fill (focusRingColors); nothing for any other control.
void paintFocusLineOnFill(QWidget& control);

// The theme of the settings, made again whenever their theme colour or mode changes. "Follow
// the system" is dark when the platform's own palette has a dark window.
class ThemeFollower {
 public:
  explicit ThemeFollower(state::ProviderContainer& container);
  ThemeFollower(const ThemeFollower&) = delete;
  ThemeFollower& operator=(const ThemeFollower&) = delete;

  const ColorScheme& scheme() const { return m_scheme; }

 private:
  void follow(std::uint32_t seed, int mode);

  ColorScheme m_scheme;
  bool m_systemDark = false;
  bool m_applied = false;
  model::Subscription m_subscription;
};

}  // namespace qm::pages
