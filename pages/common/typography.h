#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace qm::pages {

// The type roles of the visual language; the theme's style sheet gives each its size and weight.
enum class TypeRole { title, subtitle, body, label, caption, monospace };

// The glyphs of the icon font, by code point.
enum class Icon : char16_t {
  add = 0xe145,
  arrowBack = 0xe5c4,
  brokenImage = 0xe3ad,
  check = 0xe5ca,
  close = 0xe5cd,
  contentCopy = 0xe14d,
  deleteIcon = 0xe872,
  deleteForever = 0xe92b,
  edit = 0xe3c9,
  label = 0xe892,
  menu = 0xe5d2,
  moreVert = 0xe5d4,
  restore = 0xe8b3,
  search = 0xe8b6,
  settings = 0xe8b8,
  // The editor sections, time fields and filters.
  accountBalanceWallet = 0xe850,
  alarmOff = 0xe857,
  alarmOn = 0xe858,
  category = 0xe574,
  checkBox = 0xe834,
  checkBoxBlank = 0xe835,
  chevronLeft = 0xe5cb,
  chevronRight = 0xe5cc,
  clear = 0xe14c,
  event = 0xe878,
  expandLess = 0xe5ce,
  expandMore = 0xe5cf,
  filterList = 0xe152,
  info = 0xe88e,
  link = 0xe157,
  palette = 0xe40a,
  schedule = 0xe8b5,
  shortText = 0xe261,
  swapHoriz = 0xe8d4,
  timer = 0xe425,
  viewDay = 0xe8ed,
  warning = 0xe002,
};

// Leaves the web font files (WOFF, WOFF2) out of the fonts the program can use: the icon font is
// installed in those forms too, and drawing from a WOFF2 file decompresses it first, which slows
// the first frame for the same glyphs. Called before the QApplication is made.
void leaveOutWebFontFiles();

// Loads the icon font and makes the one text family the application's font. Called once at
// start, before any widget is made; false (with a warning logged) when the icon font is missing.
bool loadApplicationFonts();

QFont typeFont(TypeRole role);
QFont iconFont(int pixelSize);
QString iconGlyph(Icon icon);
// Whether the icon font is loaded and has the glyph.
bool hasIconGlyph(Icon icon);

// Marks the widget with its type role (read by the style sheet) and gives it the matching font.
void setTypeRole(QWidget* widget, TypeRole role);
// Marks the widget with a role of the style sheet ("text", "tonal", "outlinedError", ...); a
// widget already styled is styled again.
void setStyleRole(QWidget* widget, const char* role);
// Gives a label or a button a plate of its own under it, for where it would otherwise lie
// on the background image; it keeps its style role.
void putOnPlate(QWidget* widget);
// Styles the widget again after a property the style sheet reads has changed.
void restyle(QWidget* widget);

}  // namespace qm::pages
