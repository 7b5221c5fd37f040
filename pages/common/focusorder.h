#pragma once

class QWidget;

namespace qm::pages {

// Puts the Tab stops inside root into the order its layouts show them, right after the stop that
// the layouts around root show before it (the window's start when there is none). A widget made
// after the window was built joins the chain at its end; a part of a page that builds its
// controls again calls this so that Tab still follows what the eye sees. A list's row widgets
// come right after the list, in the order of their rows.
void orderTabsAsLaidOut(QWidget* root);

// The control a focus proxy hands the focus to in the end: the widget itself when it has none.
QWidget* proxied(QWidget* widget);

// Whether the widget can take the keyboard now and show that it has it: shown, enabled, a Tab
// stop, and for a list a row to put the ring on.
bool canShowFocus(const QWidget* widget);

// Names the control the keyboard starts on in the page (nameFirstField), and hands focus given
// to the page itself on to its start (startControlOf). Unlike a focus proxy, this leaves the
// page out of the Tab chain: Qt's chain sends a Tab that reaches a proxied frame to the proxy,
// in the middle of the frame, skipping the controls before it (a page's header).
void startFocusOn(QWidget* page, QWidget* control);

// Where the keyboard starts in a page (or any part that fills a screen): the control the page
// names (nameFirstField, or else its focus proxy) when that can show the focus now, else the page's
// first Tab stop in the order of the focus chain; null when the page has none.
QWidget* startControlOf(QWidget* page);

// Moves the focus one Tab stop on (or back) along the focus chain of the window, among the
// controls that take the focus themselves: a frame that hands its focus to a proxy inside it is
// no stop of its own (Qt's chain would send a Tab that reaches the frame back to the proxy, in
// the middle of the frame, skipping what lies before it). False when no other stop exists.
bool focusNextStop(QWidget* window, bool next);

// From now on a control that gets the focus inside a scroll area is scrolled into view, however
// the focus came (a Tab from outside the area, a page landing on it): a ring out of view is no
// ring. Once per application; the theme does it when it first styles the application.
void scrollFocusIntoView();

}  // namespace qm::pages
