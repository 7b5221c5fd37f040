#include "pages/common/keyboardpaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "pages/common/uiguard.h"

namespace qm::pages {
namespace {

constexpr const char* kChoiceProperty = "qmChoice";

bool isPlainEnter(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool pressesOnEnter(const QAbstractButton& button) {
  return button.isEnabled() && (!button.isCheckable() || isChoice(&button));
}

class KeyboardPaths final : public QObject {
 public:
  explicit KeyboardPaths(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Every key press starts with one: what an earlier press left pending is over.
        m_pendingEvent = nullptr;
        m_pendingButton = nullptr;
        break;
      case QEvent::KeyPress:
        m_lastInputByKey = true;
        return keyPressed(watched, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        m_lastInputByKey = false;
        break;
      case QEvent::ContextMenu:
        // On X11 the Menu key's context menu event comes before its key press.
        m_lastInputByKey =
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        break;
      case QEvent::Show:
        if (m_lastInputByKey) {
          if (auto* menu = qobject_cast<QMenu*>(watched)) {
            startOnFirstEntry(*menu);
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // A key press passes the filter once for each widget it is offered to: first the focused one,
  // then, while each leaves it alone, their parents. A plain Enter that a button left alone is
  // pressed here, when it reaches the first widget above the button.
  bool keyPressed(QObject* watched, QKeyEvent* key) {
    if (!isPlainEnter(*key)) {
      return false;
    }
    if (key == m_pendingEvent && watched != m_pendingButton) {
      const QPointer<QAbstractButton> button = m_pendingButton;
      m_pendingEvent = nullptr;
      m_pendingButton = nullptr;
      if (!button || !watched->isWidgetType() ||
          !static_cast<QWidget*>(watched)->isAncestorOf(button)) {
        return false;
      }
      // Held down, the key presses once, as Space does.
      if (!key->isAutoRepeat() && pressesOnEnter(*button)) {
        runGuarded("Pressing a button with Enter", [&] { button->click(); });
      }
      key->accept();
      return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && pressesOnEnter(*button)) {
      m_pendingEvent = key;
      m_pendingButton = button;
    } else {
      m_pendingEvent = nullptr;
      m_pendingButton = nullptr;
    }
    return false;
  }

  static void startOnFirstEntry(QMenu& menu) {
    if (menu.activeAction()) {
      return;
    }
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
        menu.setActiveAction(action);
        return;
      }
    }
  }

  // Compared only, never followed: the event it names may be gone.
  const QEvent* m_pendingEvent = nullptr;
  QPointer<QAbstractButton> m_pendingButton;
  bool m_lastInputByKey = false;
};

}  // namespace

void installKeyboardPaths(QApplication& application) {
  application.installEventFilter(new KeyboardPaths(&application));
}

void markChoice(QAbstractButton* button) {
  button->setProperty(kChoiceProperty, true);
}

bool isChoice(const QAbstractButton* button) {
  return button->property(kChoiceProperty).toBool();
}

}  // namespace qm::pages
