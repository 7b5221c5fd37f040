/*
 * Builds the frame around an entity's form (title bar, scrolling body, error line, bottom bar) and
 * runs the flows that save, leave, copy, delete, restore or purge the entity. A flow first checks
 * m_busy and m_closed, sets m_busy if it has to wait, asks through a dialog where needed, and runs
 * the page's callback through await(). Closing goes through closeWith(), which calls onClose at
 * most once. A failed step ends in fail(), which clears m_busy so that the user can try again.
 * Changes in the controller come back through refresh(), which sets the title and the buttons.
 */
#include "pages/common/entityeditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/editcontroller.h"
#include "model/enums.h"
#include "model/logger.h"
#include "pages/common/commondialogs.h"
#include "pages/common/firstfield.h"
#include "pages/common/popupmenu.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"

namespace qm::pages {
namespace {

// Tasks and potential tasks share the label after the switch. There is no default case, so a
// compiler can warn when a new draft type is not handled here.
std::string deleteLabel(const services::AppLocalizations& texts, model::DraftType type) {
  switch (type) {
    case model::DraftType::plan:
      return texts.pick("删除计划", "Delete Plan");
    case model::DraftType::trigger:
      return texts.pick("删除触发器", "Delete Trigger");
    case model::DraftType::category:
      return texts.pick("删除分类", "Delete Category");
    case model::DraftType::progress:
      return texts.pick("删除进度账户", "Delete Progress Account");
    case model::DraftType::task:
    case model::DraftType::ptask:
      break;
  }
  return texts.pick("删除任务", "Delete Task");
}

// The newline goes in only once there is text: "a" and "b" give "a\nb", and empty strings at the
// front leave no blank lines.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) {
      out += '\n';
    }
    out += line;
  }
  return out;
}

}  // namespace

EntityEditor::EntityEditor(PageContext context, EntityEditorInput input, QWidget* parent)
    : QWidget(parent), m_context(context), m_input(std::move(input)) {
  // Checked before any widget is made, because the code below and every flow use the controller
  // without a test.
  if (!m_input.controller) {
    throw std::invalid_argument("an editor needs its controller");
  }
  const auto& texts = m_context.texts;
  setObjectName(QStringLiteral("entityEditor"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The title bar.
  const BackTitleBar titleBar =
      makeBackTitleBar(qs(texts.pick("返回", "Back")), QString(), "editor", this);
  QWidget* header = titleBar.bar;
  QHBoxLayout* bar = titleBar.row;
  m_back = titleBar.back;
  m_title = titleBar.title;
  m_cancel =
      makeButton(qs(texts.pick("取消", "Cancel")), "onPrimaryText", "editorCancelButton", header);
  m_save = makeButton(qs(texts.pick("保存", "Save")), "onPrimaryText", "editorSaveButton", header);
  bar->addWidget(m_cancel);
  bar->addWidget(m_save);
  if (!m_input.menuEntries.empty()) {
    m_menu = makeIconButton(Icon::moreVert, qs(texts.pick("更多", "More")), "editorMenuButton",
                            "onPrimaryIcon", ui::kBarIconSize, header);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menu);
    menu->setObjectName(QStringLiteral("editorMenu"));
    for (const auto& entry : m_input.menuEntries) {
      QAction* action = menu->addAction(literalMnemonics(qs(entry.text)));
      // setMenuEntryText() finds the action by this name, so the prefix must be the same in both
      // places.
      action->setObjectName(qs("editorMenu-" + entry.value));
      // The slot runs long after the loop has ended, so it holds its own copy of the value.
      const std::string value = entry.value;
      connect(action, &QAction::triggered, this, [this, value] {
        runGuarded(
            "The editor menu",
            [&] {
              if (m_input.onMenuSelected) {
                m_input.onMenuSelected(value);
              }
            },
            [this](std::exception_ptr error) { showError(failureText(m_context.texts, error)); });
      });
    }
    keepInsideWindow(menu, m_menu);
    m_menu->setMenu(menu);
    bar->addWidget(m_menu);
  }
  column->addWidget(header);

  // 2. The body, scrolling when it is higher than the room left.
  auto* scroll = makeControlsScrollArea("editorBodyArea", this);
  scroll->setFrameShape(QFrame::NoFrame);
  if (m_input.body) {
    // A name that the page gave its body is kept; only an unnamed body gets the default.
    m_input.body->setObjectName(m_input.body->objectName().isEmpty() ? QStringLiteral("editorBody")
                                                                     : m_input.body->objectName());
    // The scroll area takes ownership of the body, which is destroyed with the editor from here
    // on.
    scroll->setWidget(m_input.body);
  }
  column->addWidget(scroll, 1);

  // 3. The messages.
  m_error = makeLabel(QString(), TypeRole::caption, "editorErrorText", this);
  m_error->setWordWrap(true);
  m_error->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kGap8);
  setStyleRole(m_error, "error");
  m_error->hide();
  column->addWidget(m_error);

  // 4. The bottom bar.
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("editorBottomBar"));
  bottom->setAttribute(Qt::WA_StyledBackground);
  setStyleRole(bottom, "bottomBar");
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  buttons->setSpacing(ui::kGap8);
  m_delete = makeButton(qs(deleteLabel(texts, m_input.controller->draftType())), "outlinedError",
                        "editorDeleteButton", bottom);
  m_deleteForever = makeButton(qs(texts.pick("永久删除", "Del Forever")), "outlinedError",
                               "editorDeleteForeverButton", bottom);
  m_deleted = makeLabel(qs(texts.pick("已被删除。", "Has been deleted.")), TypeRole::body,
                        "editorDeletedText", bottom);
  setStyleRole(m_deleted, "muted");
  m_copy = makeButton(qs(texts.pick("复制", "Copy")), "tonal", "editorCopyButton", bottom);
  m_restore = makeButton(qs(texts.pick("恢复", "Restore")), "tonal", "editorRestoreButton", bottom);
  buttons->addWidget(m_delete);
  buttons->addWidget(m_deleteForever);
  buttons->addWidget(m_deleted);
  buttons->addStretch(1);
  buttons->addWidget(m_copy);
  buttons->addWidget(m_restore);
  // One height whatever the bar holds, so that the body does not move when it changes.
  bottom->setFixedHeight(ui::kHeaderHeight);
  column->addWidget(bottom);

  // Turns a member function into a slot that runs it through guarded(), so that an exception
  // becomes a message in the editor instead of passing into Qt's signal code. The returned closure
  // copies both this and the action, so it does not depend on press, which is gone when the
  // constructor ends.
  const auto press = [this](void (EntityEditor::*action)()) {
    return [this, action] { guarded(action); };
  };
  connect(m_back, &QToolButton::clicked, this, press(&EntityEditor::back));
  connect(m_cancel, &QPushButton::clicked, this, press(&EntityEditor::cancel));
  connect(m_save, &QPushButton::clicked, this, press(&EntityEditor::save));
  connect(m_delete, &QPushButton::clicked, this, press(&EntityEditor::remove));
  connect(m_copy, &QPushButton::clicked, this, press(&EntityEditor::copy));
  connect(m_deleteForever, &QPushButton::clicked, this, press(&EntityEditor::deleteForever));
  connect(m_restore, &QPushButton::clicked, this, press(&EntityEditor::restore));
  auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
  // The shortcut answers only while the focus is on the editor or a widget inside it, so another
  // editor in the same window does not react to the same keys.
  saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
  connect(saveShortcut, &QShortcut::activated, this, press(&EntityEditor::save));

  // The first refresh() is called by hand, so that title and buttons are right before the
  // controller reports any change.
  m_listening = m_input.controller->addListener([this] { refresh(); });
  refresh();
  // Has to come after all the controls exist, since it finds the body's fields by walking the
  // focus chain and links the buttons of both bars around them.
  orderTabs();
  // The stack gives the frame the focus, which passes it on to the form's first field.
  nameFirstField(this, this);
}

EntityEditor::~EntityEditor() = default;

// Brings title and bottom bar in line with the controller. Unsaved changes add a star, so "Plan"
// becomes "Plan *". An item that is not deleted can show Delete and Copy; a deleted one shows
// either the purge and restore buttons or the text that it has been deleted.
void EntityEditor::refresh() {
  const auto& controller = *m_input.controller;
  const QString title =
      qs(m_input.title) + (controller.hasChanges() ? QStringLiteral(" *") : QString());
  m_title->setText(title);
  m_title->setToolTip(plainToolTip(title));
  m_title->update();
  const bool deleted = controller.isDeleted();
  // Both callbacks are needed: with only one of them neither button shows, and the text takes
  // their place.
  const bool canPurge = m_input.onDeleteForever && m_input.onRestore;
  // An item not stored yet has nothing to delete: its editor gives no onDelete.
  m_delete->setVisible(!deleted && static_cast<bool>(m_input.onDelete));
  m_copy->setVisible(!deleted && controller.canCopy());
  m_deleteForever->setVisible(deleted && canPurge);
  m_restore->setVisible(deleted && canPurge);
  m_deleted->setVisible(deleted && !canPurge);
}

// The menu is the parent of the actions it made, which is how findChild() reaches them. Without a
// menu, or with an unknown value, nothing happens.
void EntityEditor::setMenuEntryText(const std::string& value, const std::string& text) {
  if (!m_menu) {
    return;
  }
  if (auto* action = m_menu->menu()->findChild<QAction*>(qs("editorMenu-" + value))) {
    action->setText(literalMnemonics(qs(text)));
  }
}

// Callers must check first that there is a body. The walk starts at the back button and takes the
// first match, so it relies on orderTabs() for the right order. The result is nullptr when no
// control in the body can take the focus now.
QWidget* EntityEditor::firstFieldOfBody() const {
  // The window's focus chain runs through the body somewhere; walk it once round.
  QWidget* w = m_back;
  do {
    w = w->nextInFocusChain();
    // isVisibleTo() asks whether the control would show if the body did, so the answer is also
    // right before the editor is on screen.
    if (m_input.body->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() &&
        w->isVisibleTo(m_input.body)) {
      return w;
    }
  } while (w && w != m_back);
  return nullptr;
}

// Gathers the full order before linking anything, because setTabOrder() changes the very chain
// that the loop walks. For a body with fields a and b the result is back, cancel, save, the menu
// if there is one, a, b, and then the buttons of the bottom bar.
void EntityEditor::orderTabs() {
  // The page made its body before the frame, so the body's controls would come first.
  std::vector<QWidget*> order{m_back, m_cancel, m_save};
  if (m_menu) {
    order.push_back(m_menu);
  }
  if (m_input.body) {
    // The body's controls in the order the page made them.
    for (QWidget* w = m_back->nextInFocusChain(); w && w != m_back; w = w->nextInFocusChain()) {
      // Unlike firstFieldOfBody(), this also takes hidden and disabled controls, so they have
      // their place in the order if they become usable later.
      if (m_input.body->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
        order.push_back(w);
      }
    }
  }
  for (QWidget* w : {m_delete, m_deleteForever, m_copy, m_restore}) {
    order.push_back(w);
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

// True means that the caller may drop the editor at once; onClose is not called for it. On false,
// back() has opened the question about unsaved changes, or has done nothing because a flow is
// still running. The outcome of the question comes later through closeWith(), not through this
// return value.
bool EntityEditor::requestClose() {
  if (m_closed) {
    return true;
  }
  if (!m_busy && !m_input.controller->hasChanges()) {
    return true;
  }
  back();
  return false;
}

void EntityEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event comes again whenever the editor is shown anew. The flag leaves the focus alone on
  // those later occasions.
  if (m_focusedOnce) {
    return;
  }
  m_focusedOnce = true;
  // The form's first field takes the focus when the editor first appears.
  if (m_input.body && !isAncestorOf(QApplication::focusWidget())) {
    if (QWidget* first = firstFieldOfBody()) {
      first->setFocus(Qt::OtherFocusReason);
    }
  }
}

void EntityEditor::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The frame itself takes no keys: focus given to it (by the stack or a wrapping page) goes on.
  if (m_input.body) {
    if (QWidget* first = firstFieldOfBody()) {
      // The reason is passed on because widgets act on it: a line edit, for example, selects its
      // text when the focus comes by Tab.
      first->setFocus(event->reason());
    }
  }
}

// The action may end in page code that destroys the editor, so the error handler reaches it
// through a QPointer, which is null by then, and not through this.
void EntityEditor::guarded(void (EntityEditor::*action)()) {
  QPointer<EntityEditor> self(this);
  runGuarded(
      "An editor action", [&] { (this->*action)(); },
      [self](std::exception_ptr error) {
        if (self) {
          self->fail("An editor action", error);
        }
      });
}

void EntityEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepted so that the key does not travel on to a parent widget, which could act on it as
    // well.
    event->accept();
    guarded(&EntityEditor::back);
    return;
  }
  QWidget::keyPressEvent(event);
}

// An unchanged draft passes without a check, so an item can be left or copied even if its stored
// values would not pass validate(). For a changed draft the messages appear one to a line, and
// false tells the caller to stop. It does not touch m_busy: a caller that has set it must clear
// it.
bool EntityEditor::validateDraft() {
  if (!m_input.controller->hasChanges()) {
    return true;
  }
  const auto messages = m_input.controller->validate();
  if (messages.empty()) {
    return true;
  }
  showError(joinLines(messages));
  return false;
}

void EntityEditor::showError(std::string text) {
  m_errorText = std::move(text);
  m_error->setText(qs(*m_errorText));
  m_error->show();
}

// The flows here pass true after a save, false after a delete, and nullopt for leaving, copying,
// restoring and purging; runAndClose() passes on what it was given. A second call does nothing.
void EntityEditor::closeWith(std::optional<bool> result) {
  if (m_closed) {
    return;
  }
  // Set before onClose runs, so that a flow started from within that callback finds the editor
  // closed and returns.
  m_closed = true;
  m_busy = false;
  runGuarded("Closing an editor", [&] {
    if (m_input.onClose) {
      m_input.onClose(result);
    }
  });
}

// Clearing m_busy makes the buttons work again after a failure. The error is logged in any case
// but shown only while the editor is open.
void EntityEditor::fail(const char* what, std::exception_ptr error) {
  m_busy = false;
  model::logError(std::string(what) + " failed: " + state::exceptionText(error));
  if (!m_closed) {
    showError(failureText(m_context.texts, error));
  }
}

// Runs a page callback and then onDone. It does not set m_busy: the caller does that beforehand,
// and onDone must release it, as closeWith() does. Failures reach fail() from three places: the
// action throws, its future fails, or onDone throws. Since onDone runs only while the editor
// exists, it may capture a plain this. The pointer in what is kept until the future completes, so
// it should be a string literal.
void EntityEditor::await(const char* what, const std::function<Done()>& action,
                         std::function<void()> onDone) {
  Done future;
  try {
    if (action) {
      future = action();
    }
  } catch (...) {
    fail(what, std::current_exception());
    return;
  }
  // An action that gives nothing to wait for is done at once.
  if (!future.isValid()) {
    // This covers a missing callback as well as an empty Done: a page without onSave still gets
    // its onDone, by the same path as a real wait.
    future = Done::ready(m_context.scheduler, std::monostate{});
  }
  QPointer<EntityEditor> self(this);
  future.onComplete(
      [self, what, onDone = std::move(onDone)](const std::monostate&) {
        if (!self) {
          return;
        }
        runGuarded(what, onDone, [self, what](std::exception_ptr error) {
          if (self) {
            self->fail(what, error);
          }
        });
      },
      [self, what](std::exception_ptr error) {
        if (self) {
          self->fail(what, error);
        }
      });
}

// The caller sets m_busy first. A refusal clears it; after a yes it stays set, and onConfirmed has
// to see that it is released.
void EntityEditor::confirmThen(const std::string& title, const std::string& message,
                               const std::string& confirmLabel, std::function<void()> onConfirmed) {
  QPointer<EntityEditor> self(this);
  showConfirmDialog(m_context.dialogs, m_context.texts, title, message, confirmLabel,
                    [self, onConfirmed = std::move(onConfirmed)](std::optional<bool> answer) {
                      if (!self) {
                        return;
                      }
                      // Both false and nullopt, a dialog left without an answer, differ from true
                      // and count as a refusal.
                      if (answer != true || self->m_closed) {
                        self->m_busy = false;
                        return;
                      }
                      onConfirmed();
                    });
}

void EntityEditor::save() {
  if (m_busy || m_closed) {
    return;
  }
  if (!validateDraft()) {
    return;
  }
  // With nothing to store, the editor closes as saved and onSave is not called.
  if (!m_input.controller->hasChanges()) {
    closeWith(true);
    return;
  }
  m_busy = true;
  await("Saving", m_input.onSave, [this] {
    // Reached only when onSave has succeeded, so a failed save does not mark the draft as saved.
    m_input.controller->markSaved();
    closeWith(true);
  });
}

// Drops unsaved changes without asking, unlike back().
void EntityEditor::cancel() {
  if (m_busy || m_closed) {
    return;
  }
  closeWith(std::nullopt);
}

// The dialog has three outcomes: no answer keeps the editor open, false drops the changes and
// closes with nullopt, and true validates, saves and closes with true.
void EntityEditor::back() {
  if (m_busy || m_closed) {
    return;
  }
  if (!m_input.controller->hasChanges()) {
    closeWith(std::nullopt);
    return;
  }
  // Held while the dialog is open, so that a second Escape or click does not open another one.
  m_busy = true;
  QPointer<EntityEditor> self(this);
  showUnsavedChangesDialog(m_context.dialogs, m_context.texts, [self](std::optional<bool> answer) {
    if (!self) {
      return;
    }
    if (self->m_closed || !answer) {
      self->m_busy = false;
      return;
    }
    if (!*answer) {
      self->closeWith(std::nullopt);
      return;
    }
    if (!self->validateDraft()) {
      self->m_busy = false;
      return;
    }
    // A plain pointer is enough here, because await() runs this only while the editor exists.
    self->await("Saving", self->m_input.onSave, [editor = self.data()] {
      editor->m_input.controller->markSaved();
      editor->closeWith(true);
    });
  });
}

// Neither validates the draft nor asks about unsaved changes. A failing action leaves the editor
// open with its message; otherwise the given result goes to onClose.
void EntityEditor::runAndClose(const char* what, std::function<Done()> action,
                               std::optional<bool> result) {
  if (m_busy || m_closed) {
    return;
  }
  m_busy = true;
  await(what, action, [this, result] { closeWith(result); });
}

// Runs next once unsaved changes are settled. Without changes it runs at once; after a discard the
// editor closes first; after a save the editor stays open. If the user gives no answer, or
// validation or saving fails, next is not called.
void EntityEditor::leaveThen(std::function<void()> next) {
  if (m_busy || m_closed || !next) {
    return;
  }
  if (!m_input.controller->hasChanges()) {
    next();
    return;
  }
  m_busy = true;
  QPointer<EntityEditor> self(this);
  showUnsavedChangesDialog(m_context.dialogs, m_context.texts,
                           [self, next = std::move(next)](std::optional<bool> answer) {
                             if (!self) {
                               return;
                             }
                             if (self->m_closed || !answer) {
                               self->m_busy = false;
                               return;
                             }
                             if (!*answer) {
                               // The page goes with deleteLater, so going on from here is safe.
                               self->closeWith(std::nullopt);
                               next();
                               return;
                             }
                             if (!self->validateDraft()) {
                               self->m_busy = false;
                               return;
                             }
                             self->await("Saving", self->m_input.onSave,
                                         [editor = self.data(), next] {
                                           editor->m_input.controller->markSaved();
                                           // closeWith() is not called on this path, so the flag
                                           // is cleared by hand, and before next(), which may
                                           // start another flow of this editor.
                                           editor->m_busy = false;
                                           next();
                                         });
                           });
}

void EntityEditor::copy() {
  if (m_busy || m_closed || !m_input.controller->canCopy()) {
    return;
  }
  m_busy = true;
  const auto& texts = m_context.texts;
  // Read before the dialog opens, so that the question asked and the steps taken after a yes
  // agree.
  const bool hadChanges = m_input.controller->hasChanges();
  const std::string title =
      hadChanges ? texts.pick("保存后复制", "Save before copying") : m_input.copyLabel;
  const std::string message =
      hadChanges ? texts.pick("请先保存修改后再复制。", "Please save your changes before copying.")
                 : m_input.copyLabel;
  confirmThen(title, message, texts.pick("确认", "Confirm"), [this, hadChanges] {
    if (!validateDraft()) {
      // confirmThen() leaves m_busy set after a yes. Without this line the buttons would stop
      // answering after a failed validation.
      m_busy = false;
      return;
    }
    const auto copyNow = [this] {
      await(
          "Copying",
          [this] {
            // The empty Done counts as finished in await(), so the editor closes even without
            // onCopy.
            if (!m_input.onCopy) {
              return Done();
            }
            return m_input.onCopy(m_input.controller->copyController());
          },
          [this] { closeWith(std::nullopt); });
    };
    if (!hadChanges) {
      copyNow();
      return;
    }
    // This callback runs after the enclosing lambda has returned, so it takes copyNow by value.
    // m_busy stays set from the save through to the end of the copy.
    await("Saving", m_input.onSave, [this, copyNow] {
      // The copy starts from the entity as just stored.
      m_input.controller->markSaved();
      copyNow();
    });
  });
}

void EntityEditor::remove() {
  // onDelete is tested because await() treats a missing callback as done: the editor would close
  // with false, as if the item had been deleted.
  if (m_busy || m_closed || !m_input.onDelete) {
    return;
  }
  m_busy = true;
  confirmThen(m_input.deleteTitle, m_input.deleteMessage, m_context.texts.pick("删除", "Delete"),
              [this] { await("Deleting", m_input.onDelete, [this] { closeWith(false); }); });
}

void EntityEditor::restore() {
  if (m_busy || m_closed) {
    return;
  }
  m_busy = true;
  const auto& texts = m_context.texts;
  // deleteMessage is the text of this question too, as it is for deleting and purging.
  confirmThen(
      texts.pick("恢复", "Restore"), m_input.deleteMessage, texts.pick("确认", "Confirm"),
      [this] { await("Restoring", m_input.onRestore, [this] { closeWith(std::nullopt); }); });
}

void EntityEditor::deleteForever() {
  if (m_busy || m_closed) {
    return;
  }
  m_busy = true;
  // The same question as a purge from a list row's menu, its button or the Delete key.
  QPointer<EntityEditor> self(this);
  // This dialog has one callback for yes and one for no, so the checks that confirmThen() makes
  // for the other flows are made here by hand.
  confirmDeleteForever(
      m_context.dialogs, m_context.texts, m_input.deleteMessage,
      [self] {
        if (!self) {
          return;
        }
        if (self->m_closed) {
          self->m_busy = false;
          return;
        }
        self->await("Deleting for good", self->m_input.onDeleteForever,
                    [editor = self.data()] { editor->closeWith(std::nullopt); });
      },
      [self] {
        if (self) {
          self->m_busy = false;
        }
      });
}

}  // namespace qm::pages
