#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace qm::pages {

struct PopupMenuEntry {
  QString label;
  QString objectName;
};

// Opens the menu of the entries at the point, in place of the one `current` holds while it is
// still open; the menu deletes itself once closed. Choosing an entry runs `choose` with its
// index, while the owner lives.
void popupMenu(QWidget* owner, QPointer<QMenu>& current, const QString& objectName,
               const std::vector<PopupMenuEntry>& entries, const QPoint& globalPosition,
               std::function<void(std::size_t index)> choose);

}  // namespace qm::pages
