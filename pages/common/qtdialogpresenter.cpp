/*
 * Turns dialog requests into Qt dialogs, or into a bottom sheet within the window, and passes each
 * result to the request's answer callback. Nothing here blocks: a show method returns once its
 * dialog is open, and the answer comes later from the finished signal or from the sheet's close
 * callback. Each answer is wrapped by once, so a repeated close is ignored, and runs under
 * runGuarded with the failure handler. activeParent picks the widget a new dialog belongs to, so
 * dialogs can be opened from dialogs.
 */
#include "pages/common/qtdialogpresenter.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <charconv>
#include <memory>
#include <string>
#include <utility>

#include "pages/common/dialogs.h"
#include "pages/common/overlays.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {
namespace {

// A dialog may be told to close again while it waits for its deletion; only the first close
// answers.
template <class T>
DialogPresenter::Answer<T> once(DialogPresenter::Answer<T> answer) {
  // The answer sits behind a shared pointer because std::function may copy the lambda, and all
  // copies must share the one answer. It is taken out before it is called, so a close that happens
  // during the answer already finds it empty.
  auto pending = std::make_shared<DialogPresenter::Answer<T>>(std::move(answer));
  return [pending](std::optional<T> value) {
    if (auto next = std::exchange(*pending, nullptr)) {
      next(std::move(value));
    }
  };
}

}  // namespace

QtDialogPresenter::QtDialogPresenter(QWidget* window, FailureHandler onFailure)
    : m_window(window), m_onFailure(std::move(onFailure)) {}

void QtDialogPresenter::showMessage(const MessageDialogRequest& request,
                                    Answer<std::string> answer) {
  auto* dialog = new MessageDialog(request, activeParent());
  // The finished signal's number is ignored; chosenValue alone tells the result. The dialog is
  // also the connection's context, so the lambda cannot run after the dialog is destroyed. The
  // failure handler is copied, so the answer does not need the presenter.
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     runGuarded(
                         "A dialog's answer", [&] { answer(dialog->chosenValue()); }, onFailure);
                   });
  present(dialog);
}

void QtDialogPresenter::showTextInput(const TextInputDialogRequest& request,
                                      Answer<std::string> answer) {
  auto* dialog = new TextInputDialog(request, activeParent());
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     std::optional<std::string> text;
                     // The text counts only when the dialog was closed with the value true. A
                     // confirmed empty field thus answers with an empty string, while a cancelled
                     // one answers with none.
                     if (dialog->chosenValue() == std::optional<std::string>("true")) {
                       text = toStd(dialog->text());
                     }
                     runGuarded(
                         "A dialog's answer", [&] { answer(text); }, onFailure);
                   });
  present(dialog);
}

void QtDialogPresenter::showList(const ListDialogRequest& request, Answer<std::size_t> answer) {
  auto* dialog = new ListDialog(request, activeParent());
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     std::optional<std::size_t> row;
                     // The dialog gives the row as text. The value 12 answers with row 12, while
                     // 12x stops the parse before the end and answers with none.
                     if (const auto& value = dialog->chosenValue()) {
                       std::size_t index = 0;
                       const auto* end = value->data() + value->size();
                       if (std::from_chars(value->data(), end, index).ptr == end) {
                         row = index;
                       }
                     }
                     runGuarded(
                         "A dialog's answer", [&] { answer(row); }, onFailure);
                   });
  present(dialog);
}

void QtDialogPresenter::showContent(const ContentDialogRequest& request,
                                    Answer<std::string> answer) {
  QWidget* parent = activeParent();
  // The sheet lies inside the main window, so it is used only when that window itself would be the
  // parent. With another dialog on top, a request for a sheet becomes an ordinary dialog above it.
  if (request.placement == DialogPlacement::centred || !m_window || parent != m_window) {
    auto* dialog = new ContentDialog(request, parent);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                       runGuarded(
                           "A dialog's answer", [&] { answer(dialog->chosenValue()); }, onFailure);
                     });
    present(dialog);
    return;
  }
  // One sheet is made at first use and then kept as a child of the window. A second request while
  // it is open closes the first content with no result, through open.
  if (!m_sheet) {
    m_sheet = new BottomSheet(m_window);
  }
  // The lambdas below hold a guarded pointer rather than the presenter, because the sheet can be
  // destroyed with its window before they run.
  QPointer<BottomSheet> sheet = m_sheet;
  auto* frame = new QWidget;
  frame->setObjectName(qs(request.objectName));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap12);
  if (!request.title.empty()) {
    auto* heading = makeLabel(qs(request.title), TypeRole::title, "dialogTitle", frame);
    heading->setWordWrap(true);
    heading->setContentsMargins(ui::kDialogPadding, 0, ui::kDialogPadding, 0);
    column->addWidget(heading);
  }
  if (request.content) {
    // The builder may return null, and the sheet then shows just the heading and the buttons. A
    // finish call made after the sheet has closed does nothing.
    if (QWidget* content = request.content([sheet](std::string value) {
          if (sheet && sheet->isOpen()) {
            sheet->closeWith(std::move(value));
          }
        })) {
      content->setParent(frame);
      column->addWidget(content);
      if (content->focusProxy()) {
        // Where the content starts the keyboard, the sheet does.
        frame->setFocusProxy(content);
      }
    }
  }
  if (!request.buttons.empty()) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(ui::kGap16, 0, ui::kGap16, 0);
    row->setSpacing(ui::kGap8);
    row->addStretch(1);
    // With buttons valued empty and confirm and no default value given, Enter presses the confirm
    // button, as the last one.
    const std::string defaultValue = request.defaultValue.value_or(request.buttons.back().value);
    bool hasDefault = false;
    for (const auto& button : request.buttons) {
      auto* widget =
          makeButton(literalMnemonics(qs(button.label)), "text", button.objectName, frame);
      row->addWidget(widget);
      // The exchange runs only for a matching button, so if two buttons share the default value,
      // just the first is tied to Enter.
      if (button.value == defaultValue && !std::exchange(hasDefault, true)) {
        pressOnEnter(frame, widget);
      }
      QObject::connect(widget, &QPushButton::clicked, frame, [sheet, value = button.value] {
        if (!sheet) {
          return;
        }
        // An empty value stands for no choice, so the answer receives none rather than an empty
        // string.
        if (value.empty()) {
          sheet->dismiss();
        } else {
          sheet->closeWith(value);
        }
      });
    }
    column->addLayout(row);
  }
  // The frame belongs to the sheet from here on. This callback also runs for a click on the scrim
  // or Escape, with no value.
  m_sheet->open(frame, [answer = once(std::move(answer)),
                        onFailure = m_onFailure](std::optional<std::string> value) {
    runGuarded(
        "A dialog's answer", [&] { answer(std::move(value)); }, onFailure);
  });
}

BottomSheet* QtDialogPresenter::bottomSheet() const {
  return m_sheet.data();
}

QDialog* QtDialogPresenter::currentDialog() const {
  return m_current.data();
}

QWidget* QtDialogPresenter::activeParent() const {
  if (!m_window) {
    return nullptr;
  }
  // Walks up the parents, so a dialog opened from another of our dialogs counts too, while a
  // window outside the main window's tree does not.
  const auto ours = [this](QWidget* candidate) {
    for (QWidget* w = candidate; w; w = w->parentWidget()) {
      if (w == m_window) {
        return true;
      }
    }
    return false;
  };
  // The modal one first: the window manager may leave the activation elsewhere.
  for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
    // The main window is skipped here because it is the fallback below. A hidden dialog is skipped
    // too, as a child of it would have no visible parent.
    if (candidate && candidate != m_window && candidate->isVisible() && ours(candidate)) {
      return candidate;
    }
  }
  return m_window;
}

void QtDialogPresenter::present(QDialog* dialog) {
  // Holds just the dialog opened last, so a dialog opened from another takes its place here.
  m_current = dialog;
  // Unlike exec, open makes the dialog modal to its window and returns at once, which is why the
  // finished signal must be connected before this call.
  dialog->open();
  // Some window managers leave the activation with the window below; the keys follow the dialog.
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace qm::pages
