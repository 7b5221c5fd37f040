#include "pages/common/importdialog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "model/logger.h"
#include "pages/common/commondialogs.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/firstfield.h"
#include "pages/common/focusorder.h"
#include "pages/common/qtext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/filepicker.h"
#include "state/asyncvalue.h"

namespace qm::pages {
namespace {

// The most of a message the error line lays out; the whole message stays in errorText.
constexpr qsizetype kShownErrorChars = 2000;

constexpr auto kMaxQint64Bytes = static_cast<std::size_t>(std::numeric_limits<qint64>::max());

// A message cut to what a line lays out at once.
QString shownMessage(const std::string& message) {
  QString shown = qs(message);
  if (shown.size() > kShownErrorChars) {
    // A word-wrapped label takes seconds to lay out a message of megabytes.
    qsizetype cut = kShownErrorChars;
    if (shown.at(cut - 1).isHighSurrogate()) {
      --cut;
    }
    shown = shown.left(cut) + QStringLiteral("…");
  }
  return shown;
}

// The answer of an import whose page was left while it ran, shown where the user is now.
void showLateAnswer(SnackbarSink& snackbars, const services::AppLocalizations& texts,
                    const std::string& message, std::exception_ptr failure) {
  if (failure) {
    model::logError("An import failed: " + state::exceptionText(failure));
    snackbars.showSnackbar(failureText(texts, failure), SnackbarKind::error);
  } else if (message == "success") {
    snackbars.showSnackbar(texts.pick("导入成功", "Import succeeded"), SnackbarKind::info);
  } else if (!message.empty()) {
    snackbars.showSnackbar(toStd(shownMessage(texts.pick("错误", "Error") + ": " + message)),
                           SnackbarKind::error);
  }
}

// The UTF-8 size of the text without encoding it; an unpaired surrogate counts as the three
// bytes of its replacement.
qint64 utf8Size(QStringView text) {
  qint64 size = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
      size += 1;
    } else if (unit < 0x800) {
      size += 2;
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
               QChar::isLowSurrogate(text[i + 1].unicode())) {
      size += 4;
      ++i;
    } else {
      size += 3;
    }
  }
  return size;
}

// Whether a text is over the most the import reads, none for no cap.
bool overImportCap(QStringView text, std::optional<std::size_t> cap) {
  if (!cap) {
    return false;
  }
  const auto most = static_cast<qint64>(std::min<std::size_t>(*cap, kMaxQint64Bytes));
  // Each UTF-16 unit is at least one byte, and at most three (a pair takes four).
  return text.size() > most || (text.size() * 3 > most && utf8Size(text) > most);
}

// The most the field lays out whole. The field does not wrap, so Qt shapes the whole text when it
// is inserted and every visible line whole at each repaint: a million characters in short lines
// take under a tenth of a second to paste, a screen of 5,000-character lines some 30 ms to
// repaint, while one line of a million takes most of a second to paste and a quarter of a second
// at every repaint.
constexpr qsizetype kShowMaxUnits = 1'000'000;
constexpr qsizetype kShowMaxLineUnits = 5'000;

// What the field shows of a text over those: its first lines, each cut short.
constexpr qsizetype kPreviewLines = 200;
constexpr qsizetype kPreviewLineUnits = 1'000;

// The field's text around a paste: its length without the selection the paste replaces, and the
// units of the lines the paste's first and last lines join.
struct PasteRoom {
  qsizetype otherUnits = 0;
  qsizetype lineBefore = 0;
  qsizetype lineAfter = 0;
};

bool endsBlock(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == QChar::ParagraphSeparator;
}

// Whether the field can lay out its text with the paste in it, in one pass over the paste.
bool fitsShown(QStringView pasted, const PasteRoom& room) {
  if (pasted.size() > kShowMaxUnits - room.otherUnits) {
    return false;
  }
  qsizetype line = room.lineBefore;
  for (const QChar unit : pasted) {
    if (endsBlock(unit.unicode())) {
      line = 0;
    } else if (++line > kShowMaxLineUnits) {
      return false;
    }
  }
  return line + room.lineAfter <= kShowMaxLineUnits;
}

// The text as the field would give it back after inserting it (each line end, a paragraph or a
// line separator as "\n", a no-break space as a space), so a held text reaches the import as the
// same text shown would. A text with none of those is returned as it is, without a copy.
QString asFieldText(QString text) {
  const auto changes = [](char16_t unit) {
    return unit == u'\r' || unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator ||
           unit == QChar::Nbsp || unit == 0xFDD0 || unit == 0xFDD1;
  };
  // Read through a view: indexing the string itself would copy it while it is shared.
  const QStringView view(text);
  qsizetype from = 0;
  while (from < view.size() && !changes(view[from].unicode())) {
    ++from;
  }
  if (from == view.size()) {
    return text;
  }
  QChar* units = text.data();
  const qsizetype size = text.size();
  qsizetype kept = from;
  for (qsizetype i = from; i < size; ++i) {
    char16_t unit = units[i].unicode();
    if (unit == u'\r') {
      if (i + 1 < size && units[i + 1] == u'\n') {
        ++i;
      }
      unit = u'\n';
    } else if (unit == QChar::Nbsp) {
      unit = u' ';
    } else if (changes(unit)) {
      unit = u'\n';
    }
    units[kept++] = QChar(unit);
  }
  text.truncate(kept);
  return text;
}

// The start of a held text, for the field to show.
QString previewOf(QStringView text) {
  QString preview;
  qsizetype lineStart = 0;
  for (qsizetype lines = 0; lines < kPreviewLines; ++lines) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) {
      lineEnd = text.size();
    }
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
    if (lines > 0) {
      preview += u'\n';
    }
    if (line.size() > kPreviewLineUnits) {
      qsizetype cut = kPreviewLineUnits;
      if (line[cut - 1].isHighSurrogate()) {
        --cut;
      }
      preview += line.first(cut);
      preview += u'…';
    } else {
      preview += line;
    }
    if (lineEnd == text.size()) {
      break;
    }
    lineStart = lineEnd + 1;
  }
  return preview;
}

// A size in binary units with one decimal.
QString sizeText(qint64 bytes) {
  const double kib = static_cast<double>(bytes) / 1024.0;
  if (kib < 1023.95) {
    return QString::number(kib, 'f', 1) + QStringLiteral(" KiB");
  }
  return QString::number(kib / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

// An import's cap: whole mebibytes without a decimal ("64 MiB").
std::string capText(std::size_t bytes) {
  constexpr std::size_t kMib = std::size_t{1024} * 1024;
  if (bytes % kMib == 0) {
    return std::to_string(bytes / kMib) + " MiB";
  }
  return sizeText(static_cast<qint64>(std::min<std::size_t>(bytes, kMaxQint64Bytes))).toStdString();
}

// The keys that act on a held text.
bool isHeldKey(const QKeyEvent* event) {
  return event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Delete ||
         event->key() == Qt::Key_Backspace;
}

}  // namespace

// The import field: a paste (or a drop) is measured before it reaches the document, since laying
// out a text of many megabytes holds the window far longer than refusing or holding it. While
// the page holds a text the field is read-only and takes only the keys that clear or replace it.
class ImportDialog::TextField final : public QPlainTextEdit {
 public:
  TextField(ImportDialog& page, QWidget* parent) : QPlainTextEdit(parent), m_page(page) {}

 protected:
  bool event(QEvent* event) override {
    // Read-only, the field lets a shortcut of the window take these keys first.
    if (event->type() == QEvent::ShortcutOverride && m_page.m_held &&
        isHeldKey(static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    return QPlainTextEdit::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (!m_page.m_held || !isHeldKey(event)) {
      QPlainTextEdit::keyPressEvent(event);
      return;
    }
    event->accept();
    if (m_page.m_busy) {
      return;
    }
    if (event->matches(QKeySequence::Paste)) {
      insertFromMimeData(QGuiApplication::clipboard()->mimeData());
    } else {
      m_page.releaseHeld();
    }
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (source && !m_page.takePaste(source)) {
      QPlainTextEdit::insertFromMimeData(source);
    }
  }

 private:
  ImportDialog& m_page;
};

ImportDialog::ImportDialog(PageContext context, services::FilePicker* files,
                           ImportDialogInput input, QWidget* parent)
    : QWidget(parent), m_context(context), m_files(files), m_input(std::move(input)) {
  if (m_input.allowFile && (!m_files || !m_input.onImportFile)) {
    throw std::invalid_argument("an import from a file needs a file picker and its import");
  }
  const auto& texts = m_context.texts;
  setObjectName(QStringLiteral("importDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const BackTitleBar titleBar =
      makeBackTitleBar(qs(texts.pick("返回", "Back")), qs(m_input.title), "import", this);
  QWidget* header = titleBar.bar;
  QHBoxLayout* bar = titleBar.row;
  m_back = titleBar.back;
  m_title = titleBar.title;
  if (m_input.allowFile) {
    m_file = makeButton(qs(texts.pick("从文件", "From File")), "onPrimaryText", "importFileButton",
                        header);
    bar->addWidget(m_file);
  }
  m_confirm = makeButton(literalMnemonics(qs(m_input.confirmLabel)), "onPrimaryText",
                         "importConfirmButton", header);
  bar->addWidget(m_confirm);
  column->addWidget(header);

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("importBody"));
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  content->setSpacing(ui::kGap8);

  m_busyRow = new QWidget(body);
  m_busyRow->setObjectName(QStringLiteral("importBusyRow"));
  auto* busy = new QHBoxLayout(m_busyRow);
  busy->setContentsMargins(0, 0, 0, 0);
  busy->setSpacing(ui::kGap12);
  auto* progress = new QProgressBar(m_busyRow);
  progress->setObjectName(QStringLiteral("importProgress"));
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(ui::kProgressBarWidth, ui::kProgressBarHeight);
  busy->addWidget(progress);
  busy->addWidget(
      makeLabel(qs(m_input.confirmLabel), TypeRole::label, "importBusyText", m_busyRow));
  busy->addStretch(1);
  m_busyRow->hide();
  content->addWidget(m_busyRow);

  m_heldNote = makeLabel(QString(), TypeRole::caption, "importHeldNote", body);
  m_heldNote->setWordWrap(true);
  setStyleRole(m_heldNote, "muted");
  m_heldNote->hide();
  content->addWidget(m_heldNote);

  m_field = new TextField(*this, body);
  m_field->setObjectName(QStringLiteral("importTextField"));
  setTypeRole(m_field, m_input.textStyle);
  m_field->setPlaceholderText(qs(m_input.hint));
  m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A text the caller starts with (the lines of a plan a whole-data import left, say) may be as
  // large as any paste: held the same way when the field cannot lay it out.
  if (QString initial = qs(m_input.initialText); fitsShown(initial, PasteRoom{})) {
    m_field->setPlainText(initial);
  } else {
    hold(asFieldText(std::move(initial)), false);
  }
  // The text as the field gives it back (its line ends made one), so that leaving unchanged asks
  // nothing.
  m_startText = m_held ? *m_held : m_field->toPlainText();
  // Tab leaves the field, so the keyboard reaches the buttons; pasted text keeps its tabs.
  m_field->setTabChangesFocus(true);
  content->addWidget(m_field, 1);

  m_error = makeLabel(QString(), TypeRole::caption, "importErrorText", body);
  m_error->setWordWrap(true);
  m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setStyleRole(m_error, "error");
  m_error->hide();
  content->addWidget(m_error);
  column->addWidget(body, 1);

  const auto guarded = [this](void (ImportDialog::*action)()) {
    return [this, action] {
      QPointer<ImportDialog> self(this);
      runGuarded(
          "An import page action", [&] { (this->*action)(); },
          [self](std::exception_ptr error) {
            if (self) {
              self->setBusy(false);
              self->showError(failureText(self->m_context.texts, error));
            }
          });
    };
  };
  connect(m_back, &QToolButton::clicked, this, guarded(&ImportDialog::back));
  connect(m_confirm, &QPushButton::clicked, this, guarded(&ImportDialog::importText));
  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* made = new QShortcut(keys, this);
    made->setContext(Qt::WidgetWithChildrenShortcut);
    connect(made, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), guarded(&ImportDialog::importText));
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), guarded(&ImportDialog::importText));
  if (m_file) {
    connect(m_file, &QPushButton::clicked, this, guarded(&ImportDialog::importFile));
    shortcut(QKeySequence::Open, guarded(&ImportDialog::importFile));
  }
  // Tab follows the screen: the bar above (←, From File, the confirm button), then the text.
  orderTabsAsLaidOut(this);
  nameFirstField(this, m_field);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_focusedOnce) {
    m_focusedOnce = true;
    m_field->setFocus(Qt::OtherFocusReason);
  }
}

void ImportDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    back();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ImportDialog::importText() {
  if (m_busy || m_closed) {
    return;
  }
  run([this,
       text = toStd(m_held ? *m_held : m_field->toPlainText())](ImportCompletion done) mutable {
    if (!m_input.onImport) {
      done("success", nullptr);
      return;
    }
    m_input.onImport(std::move(text), std::move(done));
  });
}

void ImportDialog::importFile() {
  if (m_busy || m_picking || m_closed || !m_files) {
    return;
  }
  const auto& texts = m_context.texts;
  services::FilePickRequest request{
      .title = texts.pick("选择要导入的文件", "Choose a file to import"),
      .filters = {{texts.pick("JSON 文件", "JSON files"), {"*.json"}}},
      .start = std::nullopt,
  };
  m_picking = true;
  QPointer<ImportDialog> self(this);
  m_files->pickFileToOpen(request, [self](std::optional<std::filesystem::path> path) {
    if (!self) {
      return;
    }
    self->m_picking = false;
    // A cancelled picker changes nothing; an answer that comes while an import runs is late.
    if (!path || path->empty() || self->m_busy || self->m_closed) {
      return;
    }
    self->fileChosen(*path);
  });
}

void ImportDialog::fileChosen(const std::filesystem::path& path) {
  // The caller reads the file (off the window's thread, whatever its size); the field keeps what
  // the user typed.
  run([this, path](ImportCompletion done) { m_input.onImportFile(path, std::move(done)); });
}

void ImportDialog::run(const std::function<void(ImportCompletion)>& start) {
  setBusy(true);
  showError(std::nullopt);
  // The busy row is laid out and drawn before the import starts: an import that answers at
  // once still shows it, and the turn that hands over a text of many megabytes finds it on the
  // screen.
  if (isVisible()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
  }
  QPointer<ImportDialog> self(this);
  SnackbarSink* snackbars = &m_context.snackbars;
  const services::AppLocalizations* texts = &m_context.texts;
  ImportCompletion done = [self, snackbars, texts](const std::string& message,
                                                   std::exception_ptr failure) {
    if (self && !self->m_closed) {
      self->answered(message, failure);
    } else {
      showLateAnswer(*snackbars, *texts, message, failure);
    }
  };
  try {
    start(std::move(done));
  } catch (...) {
    if (self) {
      answered(std::string(), std::current_exception());
    }
  }
}

void ImportDialog::answered(const std::string& message, std::exception_ptr failure) {
  if (m_closed || !m_busy) {
    return;
  }
  if (failure) {
    model::logError("An import failed: " + state::exceptionText(failure));
    setBusy(false);
    showError(failureText(m_context.texts, failure));
    return;
  }
  if (message == "success") {
    closeWith(message);
    return;
  }
  setBusy(false);
  showError(message);
}

bool ImportDialog::hasUnsavedChanges() const {
  if (m_closed || m_busy) {
    // A running import has the text; leaving then leaves the import to land.
    return false;
  }
  return (m_held ? *m_held : m_field->toPlainText()) != m_startText;
}

void ImportDialog::handleBack() {
  back();
}

void ImportDialog::back() {
  if (m_asking || m_closed) {
    return;
  }
  if (!hasUnsavedChanges()) {
    closeWith(std::nullopt);
    return;
  }
  // A typed or pasted text is asked about as an editor's unsaved changes are: Save imports it
  // (the page stays with the message when the import refuses it), Discard drops it.
  m_asking = true;
  QPointer<ImportDialog> self(this);
  showUnsavedChangesDialog(m_context.dialogs, m_context.texts, [self](std::optional<bool> answer) {
    if (!self) {
      return;
    }
    self->m_asking = false;
    if (!answer || self->m_closed) {
      return;
    }
    if (*answer) {
      self->importText();
    } else {
      self->closeWith(std::nullopt);
    }
  });
}

void ImportDialog::setBusy(bool busy) {
  m_busy = busy;
  m_confirm->setEnabled(!busy);
  if (m_file) {
    m_file->setEnabled(!busy);
  }
  m_busyRow->setVisible(busy);
  updateReadOnly();
  m_field->setProperty("qmBusy", busy);
  restyle(m_field);
}

void ImportDialog::updateReadOnly() {
  m_field->setReadOnly(m_busy || m_held);
}

bool ImportDialog::takePaste(const QMimeData* source) {
  if (m_busy) {
    // The field takes nothing while an import runs.
    return true;
  }
  if (!source->hasText()) {
    // Nothing to replace a held text with; anything else is the field's.
    return m_held.has_value();
  }
  QString text = source->text();
  if (overImportCap(text, m_input.maxTextBytes)) {
    const std::string cap = capText(*m_input.maxTextBytes);
    // A file is read off the window's thread, so a page that reads files takes any size there.
    showError(m_input.allowFile
                  ? m_context.texts.pick("文本大于 " + cap + "：请用“从文件”导入",
                                         "The text is larger than " + cap + ": import it From File")
                  : m_context.texts.pick("文本大于 " + cap, "The text is larger than " + cap));
    return true;
  }
  if (m_held) {
    // A paste replaces the held text whole: the field shows none of it to paste into.
    if (!fitsShown(text, PasteRoom{})) {
      hold(asFieldText(std::move(text)));
      return true;
    }
    releaseHeld();
    return false;
  }
  const QTextCursor cursor = m_field->textCursor();
  const QTextDocument* document = m_field->document();
  const qsizetype start = cursor.selectionStart();
  const qsizetype end = cursor.selectionEnd();
  const QTextBlock first = document->findBlock(static_cast<int>(start));
  const QTextBlock last = document->findBlock(static_cast<int>(end));
  const PasteRoom room{
      // The document counts the paragraph separator after its last line.
      .otherUnits = document->characterCount() - 1 - (end - start),
      .lineBefore = start - first.position(),
      .lineAfter = last.position() + last.length() - 1 - end,
  };
  if (fitsShown(text, room)) {
    return false;
  }
  QString whole = m_field->toPlainText();
  whole.replace(start, end - start, asFieldText(std::move(text)));
  hold(std::move(whole));
  return true;
}

void ImportDialog::hold(QString text, bool pasted) {
  const auto& texts = m_context.texts;
  const QString size = sizeText(utf8Size(text));
  m_held = std::move(text);
  m_field->setPlainText(previewOf(*m_held));
  updateReadOnly();
  m_heldNote->setText(
      qs(pasted ? texts.pick("粘贴的文本（", "The pasted text (")
                : texts.pick("文本（", "The text (")) +
      size +
      qs(texts.pick("）太大，无法全部显示：这里只显示开头，导入时使用全文。按 Delete "
                    "清除，或重新粘贴替换。",
                    ") is too large to show: its start is shown, and Import takes all of it. "
                    "Press Delete to clear it, or paste again to replace it.")));
  m_heldNote->show();
}

void ImportDialog::releaseHeld() {
  m_held.reset();
  m_heldNote->hide();
  m_heldNote->clear();
  m_field->clear();
  updateReadOnly();
}

void ImportDialog::showError(std::optional<std::string> text) {
  m_errorText = std::move(text);
  m_error->setText(m_errorText ? shownMessage(*m_errorText) : QString());
  m_error->setVisible(m_errorText.has_value());
}

void ImportDialog::closeWith(std::optional<std::string> result) {
  if (m_closed) {
    return;
  }
  m_closed = true;
  m_busy = false;
  runGuarded("Closing an import page", [&] {
    if (m_input.onClose) {
      m_input.onClose(result);
    }
  });
}

}  // namespace qm::pages
