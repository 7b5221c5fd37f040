#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "model/future.h"
#include "model/subscription.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace qm::engine {
class EntityEditController;
}

namespace qm::pages {

// What an editor's callbacks give back: done, or the failure that stopped them.
using Done = model::Future<std::monostate>;

struct MenuEntry {
  std::string text;
  std::string value;
};

// What an editor page gives the common frame.
struct EntityEditorInput {
  std::string title;
  // The draft holder; the page owns it and keeps it for as long as the frame lives.
  engine::EntityEditController* controller = nullptr;
  // The form; the frame shows it above its bottom bar and owns it from now on.
  QWidget* body = nullptr;
  std::function<Done()> onSave;
  std::function<Done()> onDelete;
  std::string deleteTitle;
  std::string deleteMessage;
  // Stores a copy; receives the controller's copy controller.
  std::function<Done(std::unique_ptr<engine::EntityEditController>)> onCopy;
  std::string copyLabel;
  std::vector<MenuEntry> menuEntries;
  std::function<void(const std::string&)> onMenuSelected;
  // Both given: a deleted entity offers "Del Forever" and "Restore"; otherwise it only says so.
  std::function<Done()> onDeleteForever;
  std::function<Done()> onRestore;
  // Closes the page: true after a save, false after a delete, none otherwise. It runs inside the
  // frame's own button handlers, so the host removes the page with deleteLater, not delete.
  std::function<void(std::optional<bool>)> onClose;
};

// The copy callback of an editor whose controller is of a known kind.
template <class Controller>
std::function<Done(std::unique_ptr<engine::EntityEditController>)> copyAs(
    std::function<Done(std::unique_ptr<Controller>)> onCopy) {
  return [onCopy = std::move(onCopy)](std::unique_ptr<engine::EntityEditController> copy) {
    auto* typed = dynamic_cast<Controller*>(copy.get());
    if (!typed) {
      throw std::logic_error("the copy controller is of another kind");
    }
    copy.release();
    return onCopy(std::unique_ptr<Controller>(typed));
  };
}

// The frame of the category, progress account, plan, task and potential-task editors: the title
// bar with the change mark, Cancel, Save and the menu; the body; the messages; the bottom bar
// with Delete and Copy, or "Del Forever" and Restore for an entity in the trash. Every
// confirmation goes through the dialog presenter. While an action runs (its dialog or its
// callback), the frame's buttons do nothing. A failing callback leaves the page open with
// "Error: " and the failure's message under the body.
class EntityEditor final : public QWidget {
  Q_OBJECT

 public:
  EntityEditor(PageContext context, EntityEditorInput input, QWidget* parent = nullptr);
  ~EntityEditor() override;

  // A request to leave that does not come from the frame's own buttons (the router, the
  // window). True when the page may close at once; with unsaved changes it refuses and asks.
  bool requestClose();

  // Leaves the editor for a related page: at once without unsaved changes (the editor stays
  // below that page); with changes, the unsaved-changes question first: Save stores the draft
  // and goes on, Discard closes the editor and goes on, Escape stays.
  void leaveThen(std::function<void()> next);

  // Runs an action of the form itself as the frame runs its buttons' actions: the buttons wait
  // meanwhile; success closes the page with the result, a failure stays with "Error: …".
  void runAndClose(const char* what, std::function<Done()> action, std::optional<bool> result);

  // The message of the delete, restore and "Del Forever" questions, as the draft reads now.
  void setDeleteMessage(std::string message) { m_input.deleteMessage = std::move(message); }
  // A menu entry's text as the draft reads now ("Switch to Single Line" or back); an unknown
  // value changes nothing.
  void setMenuEntryText(const std::string& value, const std::string& text);

  bool isBusy() const { return m_busy; }
  bool isClosed() const { return m_closed; }
  // The messages or failure shown under the body, none when nothing is shown.
  const std::optional<std::string>& errorText() const { return m_errorText; }

  // The frame's buttons, for the keyboard and for tests.
  void save();
  void cancel();
  void back();
  void copy();
  void remove();
  void restore();
  void deleteForever();

 protected:
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void orderTabs();
  QWidget* firstFieldOfBody() const;
  // Runs a button's action; a failure shows under the body and ends the action.
  void guarded(void (EntityEditor::*action)());
  // True when the draft may be stored: no changes, or no messages (which are shown otherwise).
  bool validateDraft();
  void closeWith(std::optional<bool> result);
  void showError(std::string text);
  // Runs a callback and waits for its future without blocking; then onDone, or the failure.
  void await(const char* what, const std::function<Done()>& action, std::function<void()> onDone);
  void fail(const char* what, std::exception_ptr error);
  void confirmThen(const std::string& title, const std::string& message,
                   const std::string& confirmLabel, std::function<void()> onConfirmed);

  PageContext m_context;
  EntityEditorInput m_input;
  model::Subscription m_listening;
  bool m_busy = false;
  bool m_closed = false;
  bool m_focusedOnce = false;
  std::optional<std::string> m_errorText;

  QToolButton* m_back;
  QLabel* m_title;
  QPushButton* m_cancel;
  QPushButton* m_save;
  QToolButton* m_menu = nullptr;
  QLabel* m_error;
  QPushButton* m_delete;
  QPushButton* m_copy;
  QPushButton* m_deleteForever;
  QPushButton* m_restore;
  QLabel* m_deleted;
};

}  // namespace qm::pages
