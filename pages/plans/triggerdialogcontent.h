#pragma once

#include <QWidget>
#include <memory>

#include "model/datelocalenames.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/pagecontext.h"

class QLabel;
class QPushButton;

namespace qm::engine {
class TriggerEditController;
}

namespace qm::pages {

class GrowingScrollArea;

// What the trigger dialog holds: the editor of the trigger's easy form (or the text that the
// trigger cannot be edited in one), the messages of a refused Save below it, and the dialog's
// own buttons, Delete (unless the trigger is new), Cancel and Save. Save closes the dialog only
// when the controller's trigger passes its checks; otherwise the messages show and the editor
// keeps its form.
class TriggerDialogContent final : public QWidget {
  Q_OBJECT

 public:
  TriggerDialogContent(PageContext context, const model::DateLocaleNames& names,
                       std::shared_ptr<engine::TriggerEditController> controller, bool isNew,
                       bool easyForm, DialogFinish finish, QWidget* parent = nullptr);

  // The editor shown; none when the trigger fits no easy form it may be edited in.
  QWidget* editor() const { return m_editor; }
  QLabel* errorLabel() const { return m_error; }
  GrowingScrollArea* scrollArea() const { return m_scroll; }

  void save();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<engine::TriggerEditController> m_controller;
  DialogFinish m_finish;
  GrowingScrollArea* m_scroll;
  QWidget* m_editor = nullptr;
  QLabel* m_error;
  QPushButton* m_save = nullptr;
};

}  // namespace qm::pages
