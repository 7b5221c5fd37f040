#pragma once

#include <QPointer>

#include "services/filepicker.h"

class QWidget;

namespace qm::app {

// File dialogs over the window they belong to, opened window-modal with open(): the answer comes
// from the dialog's finished signal, so no nested event loop runs. A failure of the answer's code
// is logged and goes no further than the dialog.
class QtFilePicker final : public services::FilePicker {
 public:
  explicit QtFilePicker(QWidget* window) : m_window(window) {}

  void pickFileToOpen(const services::FilePickRequest& request, Answer answer) override;
  void pickFileToSave(const services::FilePickRequest& request, Answer answer) override;

 private:
  void pick(const services::FilePickRequest& request, bool save, Answer answer);

  QPointer<QWidget> m_window;
};

}  // namespace qm::app
