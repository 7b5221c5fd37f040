#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pages/common/pagecontext.h"
#include "pages/common/typography.h"

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qm::services {
class FilePicker;
}

namespace qm::pages {

// How an import answers the page: its message ("success" closes the page), or a failure
// (non-null), which the page shows.
using ImportCompletion =
    std::function<void(const std::string& message, std::exception_ptr failure)>;

struct ImportDialogInput {
  std::string title;
  // Shown in the empty field.
  std::string hint;
  std::string confirmLabel;
  std::string initialText;
  // The caller's import of a text; it answers through the completion, now or later.
  std::function<void(const std::string& text, ImportCompletion done)> onImport;
  TypeRole textStyle = TypeRole::monospace;
  // Whether "From File" is offered; the page then needs a file picker.
  bool allowFile = false;
  // Closes the page: "success" after an import, none when the user leaves. It runs inside the
  // page's own handlers, so the host removes the page with deleteLater, not delete.
  std::function<void(std::optional<std::string>)> onClose;
};

// The full-page text import of every import: a text field to paste or type into, "From File"
// where allowed, and the confirm button. While an import runs both buttons are disabled, the
// field is read-only and tinted, and a busy row shows above it; a message the import answers
// (or its failure) shows under the field and the page stays open with the text for another try.
// The busy row is drawn before the import runs, since an import may hold the event loop. A
// paste over 64 MiB is refused before it reaches the field, as a file that large is.
// A paste (or drop) the field cannot lay out without holding the window (too many characters,
// or one line too long) is held by the page instead: the field shows its start, read-only, and
// a note above it says so; Import takes the whole held text, Delete or Backspace clears it and
// another paste replaces it.
// The text the page starts with is held the same way when it is as large.
// Ctrl+Return imports, Ctrl+O reads a file, Escape leaves.
class ImportDialog final : public QWidget {
  Q_OBJECT

 public:
  // Throws std::invalid_argument when a file is allowed but no picker is given.
  ImportDialog(PageContext context, services::FilePicker* files, ImportDialogInput input,
               QWidget* parent = nullptr);
  ~ImportDialog() override;

  bool isBusy() const { return m_busy; }
  bool isClosed() const { return m_closed; }
  // The text under the field; none when nothing is shown.
  const std::optional<std::string>& errorText() const { return m_errorText; }
  QPlainTextEdit* field() const { return m_field; }
  // Whether a paste too large to show is held, the field showing only its start.
  bool isHolding() const { return m_held.has_value(); }

  // The buttons, for the keyboard and for tests.
  void importText();
  void importFile();
  void back();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class TextField;

  // A paste or drop into the field; false when the field inserts it as any text edit does.
  bool takePaste(const QMimeData* source);
  // `pasted` is false for the text the page starts with.
  void hold(QString text, bool pasted = true);
  void releaseHeld();
  void updateReadOnly();
  void fileChosen(const std::filesystem::path& path);
  // Hands the text to the caller's import and waits for its answer.
  void run(const std::string& text);
  void answered(const std::string& message, std::exception_ptr failure);
  void setBusy(bool busy);
  void showError(std::optional<std::string> text);
  void closeWith(std::optional<std::string> result);

  PageContext m_context;
  services::FilePicker* m_files;
  ImportDialogInput m_input;
  bool m_busy = false;
  bool m_picking = false;
  bool m_closed = false;
  bool m_focusedOnce = false;
  std::optional<std::string> m_errorText;
  // The whole pasted text while the field shows only its start.
  std::optional<QString> m_held;

  QToolButton* m_back;
  QLabel* m_title;
  QPushButton* m_file = nullptr;
  QPushButton* m_confirm;
  QWidget* m_busyRow;
  QLabel* m_heldNote;
  QPlainTextEdit* m_field;
  QLabel* m_error;
};

}  // namespace qm::pages
