#pragma once

#include <QString>
#include <string_view>

#include "pages/common/typography.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace qm::pages {

// Small makers for the controls every page uses, each with its objectName, its style role and
// plain text, so that no page styles or names a control by hand.

// role: "text", "textError", "textStrong", "tonal", "filled", "outlinedError", "onPrimaryText",
// "chip" (a tag), "choiceChip" (one of a few choices, checkable).
QPushButton* makeButton(const QString& text, const char* role, std::string_view objectName,
                        QWidget* parent = nullptr);
// An icon button drawn with a glyph of the icon font; role "" or "onPrimaryIcon".
QToolButton* makeIconButton(Icon icon, const QString& toolTip, std::string_view objectName,
                            const char* role = "", int iconSize = 24, QWidget* parent = nullptr);
// A tooltip that shows the text as it is, even when it looks like markup.
QString plainToolTip(const QString& text);
// A button or menu text that shows "&" as it is instead of marking a shortcut.
QString literalMnemonics(const QString& text);

// A scroll area around controls, its widget sized to it. It is no Tab stop of its own: the
// controls inside are the stops, and the area scrolls to the focused one.
QScrollArea* makeControlsScrollArea(std::string_view objectName, QWidget* parent);

// A label that shows its text as plain text, never as rich text. Once it wraps (setWordWrap), it
// is as high as its lines at the width it is given, in any layout, and prefers its text's width
// on one line.
QLabel* makeLabel(const QString& text, TypeRole type, std::string_view objectName = {},
                  QWidget* parent = nullptr);
// A label showing one icon glyph.
QLabel* makeIconLabel(Icon icon, int size, std::string_view objectName = {},
                      QWidget* parent = nullptr);
// Gives the button an icon glyph beside its text, drawn whenever the button is painted in the
// colour of its text then (enabled or disabled): the icon follows a change of theme or of the
// button's role, where a picture made once keeps the colours of the theme it was made in.
void setGlyphIcon(QAbstractButton* button, Icon icon, int size);

}  // namespace qm::pages

namespace qm::pages {

// A one-line label that cuts its text with "…" when it is wider than the room it gets, instead
// of pushing its neighbours away or clipping. The whole text stays in the tooltip.
QLabel* makeElidingLabel(const QString& text, TypeRole type, std::string_view objectName,
                         QWidget* parent = nullptr);

}  // namespace qm::pages

namespace qm::pages {

// The title bar of a pushed page, in the primary colour: the back button ("Back" / "返回") and
// the eliding title; the page adds its actions to `row` after the title. Named prefix +
// "TitleBar", prefix + "BackButton" and prefix + "Title".
struct BackTitleBar {
  QWidget* bar;
  QHBoxLayout* row;
  QToolButton* back;
  QLabel* title;
};
BackTitleBar makeBackTitleBar(const QString& backText, const QString& title,
                              std::string_view prefix, QWidget* parent);

// The tinted box of a notice with the info icon at its start; the caller adds the notice's text
// to `row` after the icon. Named prefix + "Box" and prefix + "Icon".
struct NoticeBox {
  QWidget* box;
  QHBoxLayout* row;
};
NoticeBox makeNoticeBox(std::string_view prefix, QWidget* parent);

}  // namespace qm::pages
