#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdio>
#include <map>
#include <string>

#include "pages/common/colorscheme.h"
#include "pages/common/uimetrics.h"

namespace qm::test {

using pages::Argb;

inline Argb pixel(const QImage& image, int x, int y) {
  return image.pixel(x, y) | 0xFF000000U;
}

inline std::string argbText(Argb argb) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

// The control as its window shows it, with whatever lies behind its transparent parts.
inline QImage asShown(QWidget* control) {
  QWidget* window = control->window();
  return window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
}

// Where the ink is looked for inside the control.
enum class Ink {
  // All of it but the border: a field's placeholder.
  everywhere,
  // The middle square of a round icon button, clear of its rim: its glyph.
  middle,
  // The first mark from the start: the icon before a button's text.
  firstMark,
};

struct Measured {
  Argb ink = 0;
  Argb background = 0;
  double ratio = 1.0;
};

// The most common colour inside the control is what its ink lies on; the ink is the pixel that
// stands furthest from it (a glyph's core, where no edge blends it with the background).
inline Measured measureInk(const QImage& image, Ink where) {
  // Clear of the border and of the rounded corners.
  const int inset =
      where == Ink::middle ? (image.height() - pages::ui::kBarIconSize) / 2 : pages::ui::kGap4;
  const QRect inside = image.rect().adjusted(inset, inset, -inset, -inset);
  std::map<Argb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      ++counts[pixel(image, x, y)];
    }
  }
  Measured out;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      out.background = colour;
    }
  }
  // A column holds ink where a pixel differs clearly from the background.
  constexpr double kMarked = 1.5;
  bool inMark = false;
  for (int x = inside.left(); x <= inside.right(); ++x) {
    bool marked = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      const Argb colour = pixel(image, x, y);
      const double ratio = pages::contrastRatio(colour, out.background);
      marked = marked || ratio >= kMarked;
      if (ratio > out.ratio) {
        out.ratio = ratio;
        out.ink = colour;
      }
    }
    if (where == Ink::firstMark) {
      if (marked) {
        inMark = true;
      } else if (inMark) {
        break;
      }
    }
  }
  return out;
}

}  // namespace qm::test
