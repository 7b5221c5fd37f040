#include "pages/common/importdialog.h"

#include <QCoreApplication>
#include <QFile>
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
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "model/logger.h"
#include "pages/common/firstfield.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/filepicker.h"
#include "state/asyncvalue.h"

namespace qm::pages {
namespace {

// The most any import reads; a bigger file is refused before it is read, a bigger paste before
// it is inserted.
constexpr qint64 kMaxImportFileBytes = qint64{64} * 1024 * 1024;

// The most of a message the error line lays out; the whole message stays in errorText.
constexpr qsizetype kShownErrorChars = 2000;

QString pathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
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

// The import field: a paste (or a drop) is measured before it reaches the document, since laying
// out a text of many megabytes holds the window far longer than refusing it.
class ImportTextField final : public QPlainTextEdit {
 public:
  ImportTextField(std::function<void()> refused, QWidget* parent)
      : QPlainTextEdit(parent), m_refused(std::move(refused)) {}

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (source && source->hasText()) {
      const QString text = source->text();
      // Each UTF-16 unit is at least one byte, and at most three (a pair takes four).
      if (text.size() > kMaxImportFileBytes ||
          (text.size() * 3 > kMaxImportFileBytes && utf8Size(text) > kMaxImportFileBytes)) {
        m_refused();
        return;
      }
    }
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  std::function<void()> m_refused;
};

}  // namespace

ImportDialog::ImportDialog(PageContext context, services::FilePicker* files,
                           ImportDialogInput input, QWidget* parent)
    : QWidget(parent), m_context(context), m_files(files), m_input(std::move(input)) {
  if (m_input.allowFile && !m_files) {
    throw std::invalid_argument("an import from a file needs a file picker");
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

  m_field = new ImportTextField(
      [this] {
        showError(m_context.texts.pick("文本大于 64 MiB", "The text is larger than 64 MiB"));
      },
      body);
  m_field->setObjectName(QStringLiteral("importTextField"));
  setTypeRole(m_field, m_input.textStyle);
  m_field->setPlaceholderText(qs(m_input.hint));
  m_field->setPlainText(qs(m_input.initialText));
  m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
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
  setTabOrder(m_field, m_confirm);
  nameFirstField(this, m_field);
  if (m_file) {
    setTabOrder(m_confirm, m_file);
  }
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
  run(toStd(m_field->toPlainText()));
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
  const auto& texts = m_context.texts;
  setBusy(true);
  showError(std::nullopt);
  QFile file(pathText(path));
  if (!file.open(QIODevice::ReadOnly)) {
    setBusy(false);
    showError(texts.pick("无法读取文件：", "Cannot read the file: ") + toStd(file.errorString()));
    return;
  }
  if (file.size() > kMaxImportFileBytes) {
    setBusy(false);
    showError(texts.pick("文件大于 64 MiB", "The file is larger than 64 MiB"));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    setBusy(false);
    showError(texts.pick("无法读取文件：", "Cannot read the file: ") + toStd(file.errorString()));
    return;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(bytes);
  if (decoder.hasError()) {
    setBusy(false);
    showError(texts.pick("文件不是 UTF-8 文本", "The file is not UTF-8 text"));
    return;
  }
  // The file's text goes to the import only; the field keeps what the user typed.
  run(toStd(decoded));
}

void ImportDialog::run(const std::string& text) {
  setBusy(true);
  showError(std::nullopt);
  // An import may hold the event loop for a while: the busy row is laid out and drawn before it
  // starts, not after.
  if (isVisible()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
  }
  if (!m_input.onImport) {
    answered("success", nullptr);
    return;
  }
  QPointer<ImportDialog> self(this);
  try {
    m_input.onImport(text, [self](const std::string& message, std::exception_ptr failure) {
      if (self) {
        self->answered(message, failure);
      }
    });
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

void ImportDialog::back() {
  closeWith(std::nullopt);
}

void ImportDialog::setBusy(bool busy) {
  m_busy = busy;
  m_confirm->setEnabled(!busy);
  if (m_file) {
    m_file->setEnabled(!busy);
  }
  m_busyRow->setVisible(busy);
  m_field->setReadOnly(busy);
  m_field->setProperty("qmBusy", busy);
  restyle(m_field);
}

void ImportDialog::showError(std::optional<std::string> text) {
  m_errorText = std::move(text);
  QString shown = m_errorText ? qs(*m_errorText) : QString();
  if (shown.size() > kShownErrorChars) {
    // A word-wrapped label takes seconds to lay out a message of megabytes.
    qsizetype cut = kShownErrorChars;
    if (shown.at(cut - 1).isHighSurrogate()) {
      --cut;
    }
    shown = shown.left(cut) + QStringLiteral("…");
  }
  m_error->setText(shown);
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
