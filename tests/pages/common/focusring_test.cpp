// The focus ring and the chosen state as the style sheet and the buttons paint them: read back
// from the pixels, light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::pages {
namespace {

// Around the control, so that the pixels next to its edge are in the picture.
constexpr int kMargin = 4;

Argb pixel(const QImage& image, int x, int y) {
  return image.pixel(x, y) | 0xFF000000U;
}

// How far the point lies inside the rounded rectangle, in whole pixels: from the nearest edge,
// or in a corner from the arc.
int depthInside(const QRect& rect, int radius, const QPoint& point) {
  const int x = point.x();
  const int y = point.y();
  const int fromEdges =
      std::min({x - rect.left(), y - rect.top(), rect.right() - x, rect.bottom() - y});
  const QRect inner = rect.adjusted(radius, radius, -radius, -radius);
  const int cx = std::clamp(x, inner.left(), inner.right());
  const int cy = std::clamp(y, inner.top(), inner.bottom());
  if (cx == x || cy == y) {
    return fromEdges;
  }
  return static_cast<int>(radius - std::hypot(x - cx, y - cy));
}

class FocusRingTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    scheme = colorSchemeFrom(themePalette().front(), GetParam());
    applyTheme(scheme);
    window.setAttribute(Qt::WA_StyledBackground);
    setStyleRole(&window, "page");
    row = new QHBoxLayout(&window);
    row->setContentsMargins(ui::kGap24, ui::kGap24, ui::kGap24, ui::kGap24);
    row->setSpacing(ui::kGap24);
    window.resize(ui::kShotWidth, ui::kControlHeight * 3);
  }
  void TearDown() override { applyTheme(colorSchemeFrom(0xFF2196F3, false)); }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
    }
  }

  // Each case's control side by side on the page, shown.
  template <typename Cases>
  std::vector<QWidget*> lineUp(const Cases& cases) {
    std::vector<QWidget*> controls;
    for (const auto& c : cases) {
      controls.push_back(c.make(&window));
      row->addWidget(controls.back(), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    window.show();
    settle();
    return controls;
  }

  // The control reached with Tab from the one before it, then at rest. Only a Tab key makes the
  // style draw what it draws for the keyboard's focus (a call to setFocus does not).
  std::pair<QImage, QImage> focusedAndAtRest(QWidget* control) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(control->hasFocus());
    QImage focused = picture(control);
    control->clearFocus();
    settle();
    return {focused, picture(control)};
  }

  // The control and a margin around it, as the window shows it.
  QImage picture(QWidget* control) {
    return window.grab(control->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin))
        .toImage();
  }

  // First: every widget needs it.
  QApplication& application = test::widgetApplication();
  ColorScheme scheme;
  QWidget window;
  QHBoxLayout* row = nullptr;
};

TEST_P(FocusRingTest, AFocusedFilledControlShowsALineOnItsFillAndAnEdgeAgainstThePage) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
  };
  const Case cases[] = {
      {"filled button",
       [](QWidget* parent) {
         return makeButton(QStringLiteral("Confirm"), "filled", "b", parent);
       }},
      {"chosen chip",
       [](QWidget* parent) {
         QPushButton* chip = makeButton(QStringLiteral("M"), "chip", "c", parent);
         chip->setCheckable(true);
         chip->setChecked(true);
         return chip;
       }},
      {"chosen choice chip",
       [](QWidget* parent) {
         QPushButton* chip = makeButton(QStringLiteral("Match any"), "choiceChip", "d", parent);
         chip->setCheckable(true);
         chip->setChecked(true);
         return chip;
       }},
      {"filled icon",
       [](QWidget* parent) {
         return makeIconButton(Icon::add, QStringLiteral("+"), "e", "filledIcon", ui::kBarIconSize,
                               parent);
       }},
  };
  const std::vector<QWidget*> controls = lineUp(cases);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    QWidget* control = controls[i];
    const auto [focused, atRest] = focusedAndAtRest(control);
    // Across the middle of the left edge: the page, the control's edge, the ring's inner line
    // and the fill.
    const int y = focused.height() / 2;
    const Argb page = pixel(focused, 1, y);
    const Argb edge = pixel(focused, kMargin, y);
    const Argb line = pixel(focused, kMargin + ui::kFocusRingWidth + 1, y);
    const Argb fill = pixel(atRest, kMargin + ui::kFocusRingWidth + 1, y);
    EXPECT_EQ(page, scheme.surface);
    EXPECT_GE(contrastRatio(edge, page), kNonTextContrast) << "the edge melts into the page";
    EXPECT_GE(contrastRatio(line, fill), kNonTextContrast) << "the ring vanishes on the fill";
  }
}

TEST_P(FocusRingTest, AFocusedButtonShowsOneRingAndNothingInsideIt) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    // The corners' radius: the ring follows it.
    int radius = ui::kRadiusSmall;
  };
  const auto button = [](const char* text, const char* role) {
    return [text, role](QWidget* parent) -> QWidget* {
      return makeButton(QString::fromUtf8(text), role, role, parent);
    };
  };
  const Case cases[] = {
      {"filled button", button("Confirm", "filled")},
      {"outlined button", button("Choose", "")},
      {"outlined error button", button("Delete Task", "outlinedError")},
      {"text button", button("Cancel", "text")},
      {"tonal button", button("Copy", "tonal")},
      {"tag chip", button("errand", "chip")},
      {"icon button",
       [](QWidget* parent) {
         return makeIconButton(Icon::add, QStringLiteral("Add"), "icon", "", ui::kBarIconSize,
                               parent);
       },
       ui::kControlHeight / 2},
  };
  const std::vector<QWidget*> controls = lineUp(cases);
  // The ring, and on a fill the line just inside it: what focus may change.
  constexpr int kBand = 3 * ui::kFocusRingWidth;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    QWidget* control = controls[i];
    const auto [focused, atRest] = focusedAndAtRest(control);
    int ringPixels = 0;
    int inside = 0;
    QPoint first;
    for (int y = kMargin; y < focused.height() - kMargin; ++y) {
      for (int x = kMargin; x < focused.width() - kMargin; ++x) {
        if (pixel(focused, x, y) == pixel(atRest, x, y)) {
          continue;
        }
        const int depth =
            depthInside(control->rect(), cases[i].radius, QPoint(x - kMargin, y - kMargin));
        if (depth < kBand) {
          ++ringPixels;
        } else if (inside++ == 0) {
          first = QPoint(x - kMargin, y - kMargin);
        }
      }
    }
    EXPECT_GT(ringPixels, 0) << "no ring";
    // One colour for the ring on every button, a destructive one's too: the primary.
    EXPECT_EQ(pixel(focused, kMargin, focused.height() / 2), scheme.primary) << "not the primary";
    EXPECT_EQ(inside, 0) << "a second mark inside the ring, first at (" << first.x() << ", "
                         << first.y() << ")";
  }
}

TEST_P(FocusRingTest, AChosenChipIsFilledApartFromTheOthers) {
  QPushButton* chosen = makeButton(QStringLiteral("M"), "chip", "chosen", &window);
  QPushButton* other = makeButton(QStringLiteral("T"), "chip", "other", &window);
  for (QPushButton* chip : {chosen, other}) {
    chip->setCheckable(true);
    row->addWidget(chip, 0, Qt::AlignVCenter);
  }
  chosen->setChecked(true);
  row->addStretch(1);
  window.show();
  settle();
  const auto middle = [this](QWidget* chip) {
    const QImage image = picture(chip);
    // Beside the letter, inside the rounded end.
    return pixel(image, kMargin + chip->height() / 2, kMargin + ui::kGap4);
  };
  EXPECT_GE(contrastRatio(middle(chosen), middle(other)), kNonTextContrast);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, FocusRingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Dark" : "Light");
                         });

}  // namespace
}  // namespace qm::pages
