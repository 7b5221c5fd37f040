#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class QMenu;
class QWidget;

namespace qm::pages {

struct PopupMenuEntry {
  QString label;
  QString objectName;
};

// Where a popup of the size opened at the point stands so that it stays inside the owner's
// window.
QPoint insideWindow(const QWidget* owner, const QSize& size, const QPoint& globalPosition);

// A menu that another control opens (a tool button's) moves into the owner's window when it
// shows.
void keepInsideWindow(QMenu* menu, QWidget* owner);

// Opens the menu of the entries at the point (moved so that it stays inside the window), in place
// of the one `current` holds while it is still open; the menu deletes itself once closed. Choosing
// an entry runs `choose` with its index, while the owner lives.
void popupMenu(QWidget* owner, QPointer<QMenu>& current, const QString& objectName,
               const std::vector<PopupMenuEntry>& entries, const QPoint& globalPosition,
               std::function<void(std::size_t index)> choose);

// The menu of entries that carry a `label` and a value in the member `value` (a text or an
// enumeration): each is named after the menu and its value ("plansMenu-export",
// "taskRowMenu-2"), and choosing one runs `choose` with its value.
template <typename Entry, typename Value>
void popupMenuOf(QWidget* owner, QPointer<QMenu>& current, const QString& objectName,
                 const std::vector<Entry>& entries, Value Entry::*value,
                 const QPoint& globalPosition, std::function<void(const Value&)> choose) {
  std::vector<PopupMenuEntry> shown;
  std::vector<Value> values;
  for (const Entry& entry : entries) {
    QString id;
    if constexpr (std::is_enum_v<Value>) {
      id = QString::number(static_cast<int>(entry.*value));
    } else {
      id = QString::fromStdString(entry.*value);
    }
    shown.push_back({QString::fromStdString(entry.label), objectName + QLatin1Char('-') + id});
    values.push_back(entry.*value);
  }
  popupMenu(owner, current, objectName, shown, globalPosition,
            [values = std::move(values), choose = std::move(choose)](std::size_t index) {
              choose(values[index]);
            });
}

}  // namespace qm::pages
