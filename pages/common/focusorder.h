#pragma once

class QWidget;

namespace qm::pages {

// Puts the Tab stops inside root into the order its layouts show them, right after the stop that
// the layouts around root show before it (the window's start when there is none). A widget made
// after the window was built joins the chain at its end; a part of a page that builds its
// controls again calls this so that Tab still follows what the eye sees.
void orderTabsAsLaidOut(QWidget* root);

}  // namespace qm::pages
