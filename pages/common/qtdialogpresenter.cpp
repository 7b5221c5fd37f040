#include "pages/common/qtdialogpresenter.h"

#include <QDialog>
#include <QWidget>
#include <charconv>
#include <memory>
#include <string>
#include <utility>

#include "pages/common/dialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"

namespace qm::pages {
namespace {

// A dialog may be told to close again while it waits for its deletion; only the first close
// answers.
template <class T>
DialogPresenter::Answer<T> once(DialogPresenter::Answer<T> answer) {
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
  auto* dialog = new MessageDialog(request, m_window);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     runGuarded(
                         "A dialog's answer", [&] { answer(dialog->chosenValue()); }, onFailure);
                   });
  present(dialog);
}

void QtDialogPresenter::showTextInput(const TextInputDialogRequest& request,
                                      Answer<std::string> answer) {
  auto* dialog = new TextInputDialog(request, m_window);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     std::optional<std::string> text;
                     if (dialog->chosenValue() == std::optional<std::string>("true")) {
                       text = toStd(dialog->text());
                     }
                     runGuarded(
                         "A dialog's answer", [&] { answer(text); }, onFailure);
                   });
  present(dialog);
}

void QtDialogPresenter::showList(const ListDialogRequest& request, Answer<std::size_t> answer) {
  auto* dialog = new ListDialog(request, m_window);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer = once(std::move(answer)), onFailure = m_onFailure](int) {
                     std::optional<std::size_t> row;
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

QDialog* QtDialogPresenter::currentDialog() const {
  return m_current.data();
}

void QtDialogPresenter::present(QDialog* dialog) {
  m_current = dialog;
  dialog->open();
}

}  // namespace qm::pages
