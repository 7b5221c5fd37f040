// Placeholders and the icons that carry meaning, read back from the pixels the style paints, light
// and dark: a placeholder reaches 4.5:1 against its field, an icon 3:1 against what lies behind
// it. Each control is shown in the mode measured, and also made while the other mode was on and
// measured after the theme has turned, as on the settings page, where the user changes the mode
// with the page open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "tests/pages/common/inkpixels.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

using test::Ink;

// Text has to reach a higher ratio than icons, which are held to kNonTextContrast.
constexpr double kTextMinimum = 4.5;

// A control to build, the surface it lies on, where in its picture to look for ink, and the lowest
// contrast ratio accepted.
struct InkCase {
  const char* name;
  // What the control lies on: a page, a card or the header bar.
  const char* under;
  // Builds the control as a child of the given parent, which then owns it. It runs anew for each
  // test, so no widget is shared between themes.
  std::function<QWidget*(QWidget* parent)> make;
  Ink where;
  double minimum;
};

void PrintTo(const InkCase& c, std::ostream* os) {
  *os << c.name << " (on " << c.under << ", at least " << c.minimum << ":1)";
}

// Fields are searched everywhere because a placeholder is their only text. Buttons with both icon
// and label use the first mark, and buttons with an icon alone use the middle.
const InkCase kCases[] = {
    {"a text field's placeholder", "the page",
     [](QWidget* parent) {
       auto* field = new QLineEdit(parent);
       field->setPlaceholderText(QString::fromUtf8("名称 Name"));
       return field;
     },
     Ink::everywhere, kTextMinimum},
    {"a settings field's hint", "a card",
     [](QWidget* parent) {
       auto* field = new QLineEdit(parent);
       field->setPlaceholderText(QStringLiteral("180"));
       return field;
     },
     Ink::everywhere, kTextMinimum},
    {"an invalid field's placeholder", "the page",
     [](QWidget* parent) {
       auto* field = new QLineEdit(parent);
       field->setPlaceholderText(QStringLiteral("Filter..."));
       // Set before the control is first shown, so the style already sees the property when it
       // polishes the field.
       field->setProperty("qmInvalid", true);
       return field;
     },
     Ink::everywhere, kTextMinimum},
    {"a text box's placeholder", "the page",
     [](QWidget* parent) {
       auto* field = new QPlainTextEdit(parent);
       field->setPlaceholderText(QString::fromUtf8("输入描述 Enter description"));
       field->setFixedHeight(ui::kFieldHeight * 2);
       return field;
     },
     Ink::everywhere, kTextMinimum},
    {"a borderless text box's placeholder", "a card",
     [](QWidget* parent) {
       auto* field = new QPlainTextEdit(parent);
       setStyleRole(field, "borderless");
       field->setPlaceholderText(QStringLiteral("Description"));
       field->setFixedHeight(ui::kFieldHeight * 2);
       return field;
     },
     Ink::everywhere, kTextMinimum},
    {"the Full Export icon on its tonal button", "a card",
     [](QWidget* parent) {
       QPushButton* button = makeButton(QStringLiteral("Full Export"), "tonal", "export", parent);
       setGlyphIcon(button, static_cast<Icon>(0xe2c4), ui::kRowIconSize);
       return button;
     },
     Ink::firstMark, kNonTextContrast},
    {"the timer on a chosen segment", "a card",
     [](QWidget* parent) {
       QPushButton* button = makeButton(QStringLiteral("Time"), "filled", "timer", parent);
       setGlyphIcon(button, Icon::timer, ui::kRowIconSize);
       return button;
     },
     Ink::firstMark, kNonTextContrast},
    {"an icon button", "the page",
     [](QWidget* parent) {
       return makeIconButton(Icon::add, QStringLiteral("Add"), "add", "", ui::kBarIconSize, parent);
     },
     Ink::middle, kNonTextContrast},
    {"an icon button in the header bar", "the header bar",
     [](QWidget* parent) {
       return makeIconButton(Icon::add, QStringLiteral("Add"), "add", "onPrimaryIcon",
                             ui::kBarIconSize, parent);
     },
     Ink::middle, kNonTextContrast},
    {"a filled icon button", "the page",
     [](QWidget* parent) {
       return makeIconButton(Icon::add, QStringLiteral("Add"), "add", "filledIcon",
                             ui::kBarIconSize, parent);
     },
     Ink::middle, kNonTextContrast},
};

// The case, whether the mode measured is the dark one, and whether the control was shown before
// the theme turned to it.
using InkParam = std::tuple<InkCase, bool, bool>;

// Runs each case under a theme that applies to the whole application, so the tests share that
// state and must put it back.
class RenderedContrast : public ::testing::TestWithParam<InkParam> {
 protected:
  // Returns to the light scheme of the first palette colour, so a dark run does not leak into
  // whatever test follows.
  void TearDown() override { applyTheme(colorSchemeFrom(themePalette().front(), false)); }

  QApplication& application = test::widgetApplication();
};

// Builds page, surface and control, shows them, applies the measured theme, and only then reads
// the pixels.
TEST_P(RenderedContrast, TheInkStandsApartFromWhatLiesBehindIt) {
  const auto& [c, dark, turned] = GetParam();
  // A turned case starts in the opposite mode: to measure dark, the control is first built and
  // shown in light. Otherwise it starts in the mode that will be measured.
  applyTheme(colorSchemeFrom(themePalette().front(), turned ? !dark : dark));
  QWidget window;
  window.setAttribute(Qt::WA_StyledBackground);
  setStyleRole(&window, "page");
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(ui::kGap24, ui::kGap24, ui::kGap24, ui::kGap24);
  auto* under = new QWidget(&window);
  under->setAttribute(Qt::WA_StyledBackground);
  // Copied into a string so that the comparisons below look at the characters and not at pointers.
  const std::string on = c.under;
  // On "the page" the surface gets an empty role, since the window behind it already has the page
  // role.
  setStyleRole(under, on == "a card" ? "floatingPanel" : on == "the header bar" ? "headerBar" : "");
  auto* inside = new QVBoxLayout(under);
  inside->setContentsMargins(ui::kGap16, ui::kGap16, ui::kGap16, ui::kGap16);
  QWidget* control = c.make(under);
  inside->addWidget(control);
  column->addWidget(under);
  window.resize(ui::kShotWidth, ui::kFieldHeight * 4);
  window.show();
  QApplication::processEvents();
  // Unfocused: the text cursor is no ink of the placeholder's.
  control->clearFocus();

  // This is the actual turn for a turned case; for the others it applies the same mode a second
  // time. It comes after the window is shown, so the control must pick up the change while on
  // screen.
  applyTheme(colorSchemeFrom(themePalette().front(), dark));
  // Handling one round of events can post further ones, such as layout and repaint requests, so
  // several rounds run before the picture is taken.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
  const QImage shown = test::asShown(control);
  const test::Measured m = test::measureInk(shown, c.where);
  // A failure prints both measured colours, which tells a wrong ink from a wrong background.
  EXPECT_GE(m.ratio, c.minimum) << "the ink " << test::argbText(m.ink) << " on "
                                << test::argbText(m.background);
}

// Ten controls, two modes and two histories give forty tests.
INSTANTIATE_TEST_SUITE_P(
    ControlsLightAndDark, RenderedContrast,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<InkParam>& param) {
      // Test names may not hold spaces or punctuation and must be unique. Each such character is
      // dropped and the next letter is capitalised: "a text field's placeholder", dark and turned,
      // becomes "ATextFieldSPlaceholderDarkAfterATurn".
      std::string name;
      bool upper = true;
      for (const char ch : std::string(std::get<0>(param.param).name)) {
        // The cast is needed because isalnum is undefined for a negative char value.
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0) {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        upper = false;
      }
      return name + (std::get<1>(param.param) ? "Dark" : "Light") +
             (std::get<2>(param.param) ? "AfterATurn" : "");
    });

}  // namespace
}  // namespace qm::pages
