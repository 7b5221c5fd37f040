/*
 * Offers a trigger's two forms from one row: the easy form goes to ListRow as the row's action,
 * while the plain form's callback stays here and runs on a context menu event.
 */
#include "pages/plans/triggercard.h"

#include <QContextMenuEvent>
#include <utility>

#include "pages/common/uiguard.h"
#include "pages/common/widgets.h"
#include "pages/plans/planediticons.h"

namespace qm::pages {

TriggerCard::TriggerCard(const QString& kind, const QString& description,
                         std::function<void()> openEasy, std::function<void()> openPlain,
                         QWidget* parent)
    : ListRow(planediticons::kTrigger, kind, "triggerCard", parent),
      m_openPlain(std::move(openPlain)) {
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "outlinedBox");
  setSubtitle(description);
  setSubtitleLines(3);
  setAction(std::move(openEasy));
  setAccessibleName(kind + QStringLiteral(": ") + description);
}

void TriggerCard::openPlain() {
  // An empty callback makes the gesture do nothing; calling an empty std::function would throw.
  if (m_openPlain) {
    runGuarded("Opening a trigger in plain form", m_openPlain);
  }
}

void TriggerCard::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted even without a callback, so the event doesn't travel on to the parent widget.
  event->accept();
  openPlain();
}

}  // namespace qm::pages
