#pragma once

#include <QPointer>
#include <exception>
#include <functional>

#include "pages/common/dialogpresenter.h"

class QDialog;
class QWidget;

namespace qm::pages {

class BottomSheet;

// Shows the dialogs over a window, window-modal and opened with open(): the answer comes from the
// dialog's finished signal, never from a nested event loop. A dialog opened while another of the
// window's dialogs is active goes over that one (a bottom sheet too, as a centred dialog), so
// the keyboard never stays with a blocked window. A failure of the answer's code is
// logged and handed to the failure handler (the main window shows it), never thrown into Qt.
class QtDialogPresenter final : public DialogPresenter {
 public:
  using FailureHandler = std::function<void(std::exception_ptr)>;

  explicit QtDialogPresenter(QWidget* window, FailureHandler onFailure = {});

  void showMessage(const MessageDialogRequest& request, Answer<std::string> answer) override;
  void showTextInput(const TextInputDialogRequest& request, Answer<std::string> answer) override;
  void showList(const ListDialogRequest& request, Answer<std::size_t> answer) override;
  // A bottom-sheet placement opens in the window's bottom sheet instead of a dialog window.
  void showContent(const ContentDialogRequest& request, Answer<std::string> answer) override;

  // The dialog shown last and still open (tests and the screenshot tool look at it).
  QDialog* currentDialog() const;
  // The sheet of the bottom-sheet placement, none before the first one opened.
  BottomSheet* bottomSheet() const;

 private:
  void present(QDialog* dialog);
  // The window the user works in now: the window's active dialog, else the window itself.
  QWidget* activeParent() const;

  QPointer<QWidget> m_window;
  FailureHandler m_onFailure;
  QPointer<QDialog> m_current;
  QPointer<BottomSheet> m_sheet;
};

}  // namespace qm::pages
