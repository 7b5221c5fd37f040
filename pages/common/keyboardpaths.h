#pragma once

class QAbstractButton;
class QApplication;

namespace qm::pages {

// The keys every control of the program shares, whichever page or dialog it stands on:
// - Enter presses a focused button (push, tool, link-styled), as Space does, once the button
//   itself and its own filters have left the key alone; a button that handles Enter itself (a
//   dialog's default button, one that opens its menu) keeps doing so, and nothing fires twice.
//   A checkable button is pressed only when it is one choice of a few (see markChoice): a toggle
//   (a check box, a tag chip) leaves Enter to the form around it, which confirms.
// - A menu opened from the keyboard (the Menu key, Shift+F10, Enter or Space on a menu button)
//   opens with its first entry current, so Enter and the arrows work at once.
// Installed once on the application, where the theme is applied.
void installKeyboardPaths(QApplication& application);

// Marks a checkable button as one choice of a segmented control or a set of choice chips: Enter
// chooses it as Space does.
void markChoice(QAbstractButton* button);
bool isChoice(const QAbstractButton* button);

}  // namespace qm::pages
