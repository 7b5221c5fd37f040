#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "exchange/importcaps.h"
#include "pages/common/backaction.h"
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
  std::function<void(std::string text, ImportCompletion done)> onImport;
  TypeRole textStyle = TypeRole::monospace;
  // Whether "From File" is offered; the page then needs a file picker and onImportFile.
  bool allowFile = false;
  // Closes the page: "success" after an import, none when the user leaves. It runs inside the
  // page's own handlers, so the host removes the page with deleteLater, not delete.
  std::function<void(std::optional<std::string>)> onClose;
  // The caller's import of a file the user picked, which it reads itself (off the window's
  // thread, for a file of any size).
  std::function<void(std::filesystem::path file, ImportCompletion done)> onImportFile = {};
  // The most a paste may hold, in UTF-8 bytes; none: as much as memory holds. A file is not
  // capped here: the caller reads it.
  std::optional<std::size_t> maxTextBytes = exchange::kMaxTaskImportTextBytes;
};

// The full-page text import of every import: a text field to paste or type into, "From File"
// where allowed, and the confirm button. While an import runs both buttons are disabled, the
// field is read-only and tinted, and a busy row shows above it; a message the import answers
// (or its failure) shows under the field and the page stays open with the text for another try.
// The busy row is drawn before the import runs. A paste over the caller's cap is refused before
// it reaches the field (pointing to From File where the page offers it). Leaving the page while an
// import runs leaves the import to land or be refused as a whole: its answer then comes as a
// snackbar ("Import succeeded", or the error). A paste (or drop) the field cannot lay out without
// holding the window (too many characters, or one line too long) is held by the page instead: the
// field shows its start, read-only, and a note above it says so; Import takes the whole held text,
// Delete or Backspace clears it and another paste replaces it. The text the page starts with is
// held the same way when it is as large. Ctrl+Return imports, Ctrl+O reads a file, Escape leaves.
// Leaving with a text other than the one the page started with (by ←, Escape, the window's back
// key or the navigation menu) asks first, as an editor with unsaved changes does.
class ImportDialog final : public QWidget, public BackActionHandler {
  Q_OBJECT

 public:
  // Throws std::invalid_argument when a file is allowed but no picker or file import is given.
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
  // Leaves the page, asking first when it holds a text of the user's.
  void back();

  void handleBack() override;
  bool hasUnsavedChanges() const override;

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
  // Marks the page busy and hands the completion to `start`, which starts the caller's import
  // of the text or the file, and waits for its answer.
  void run(const std::function<void(ImportCompletion)>& start);
  void answered(const std::string& message, std::exception_ptr failure);
  void setBusy(bool busy);
  void showError(std::optional<std::string> text);
  void closeWith(std::optional<std::string> result);

  PageContext m_context;
  services::FilePicker* m_files;
  ImportDialogInput m_input;
  bool m_busy = false;
  bool m_picking = false;
  bool m_asking = false;
  bool m_closed = false;
  bool m_focusedOnce = false;
  std::optional<std::string> m_errorText;
  // The whole pasted text while the field shows only its start.
  std::optional<QString> m_held;
  // The text the page started with: leaving with another one asks first.
  QString m_startText;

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
