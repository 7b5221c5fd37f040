#pragma once

#include <functional>

class QWidget;

namespace qm::app {

// Calls back once, with its number of task rows, when the My Day page of the window first
// shows a list (not while it loads, nor a failure), after drawing it. False, and no call, when the
// window holds no My Day page. Used by the benchmark of the start until today's list is shown.
bool callWhenMyDayListed(QWidget& window, std::function<void(int)> onListed);

}  // namespace qm::app
