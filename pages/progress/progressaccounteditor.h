#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "model/progressdebtmodel.h"
#include "model/subscription.h"
#include "model/uuidbytes.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class ProgressEditController;
class ProgressOperations;
}  // namespace qm::engine

namespace qm::pages {

class EntityEditor;
class ProgressDetailsPanel;
class ProgressSummarySection;

// "/progress/:progressId": the account in the common editor frame. Name, description, mode,
// direction and the "+" and "−" of the balance change a draft; Save stores it (a balance change
// as one manual-adjust entry of the net change). Below the summary, the details panel leads to
// the search for the account's tasks. Delete, Restore, Del Forever and Copy act on
// the stored account; a Restore or Copy refused at the limit of ten accounts says so under the
// form and leaves the editor open.
class ProgressAccountEditor final : public QWidget {
  Q_OBJECT

 public:
  ProgressAccountEditor(RouteContext& context, model::ProgressDebtModel account,
                        QWidget* parent = nullptr);
  ~ProgressAccountEditor() override;

  engine::ProgressEditController& controller() const { return *m_controller; }
  EntityEditor* frame() const { return m_frame; }
  QLineEdit* nameField() const { return m_name; }
  QPlainTextEdit* descriptionField() const { return m_description; }
  QLabel* balanceIcon() const { return m_balanceIcon; }
  QLabel* balanceLabel() const { return m_balanceLabel; }
  QLabel* valueLabel() const { return m_value; }
  QToolButton* minusButton() const { return m_minus; }
  QToolButton* plusButton() const { return m_plus; }
  ProgressSummarySection* summary() const { return m_summary; }
  ProgressDetailsPanel* details() const { return m_details; }

  // The frame's menu: "switch_mode" or "switch_direction".
  void chooseMenuEntry(const std::string& value);
  void switchMode();
  void switchDirection();
  // "+" (1) or "−" (-1): the dialog of the draft's mode, then the amount on the draft.
  void adjust(int sign);

 private:
  void refresh();
  engine::ProgressOperations progress() const;
  // The uuid of the account the editor opened with; throws model::StateError when it has none.
  const model::UuidBytes& storedAccount() const;

  RouteContext& m_context;
  std::unique_ptr<engine::ProgressEditController> m_controller;
  QLineEdit* m_name;
  QPlainTextEdit* m_description;
  QLabel* m_balanceIcon;
  QLabel* m_balanceLabel;
  QLabel* m_value;
  QToolButton* m_minus;
  QToolButton* m_plus;
  ProgressSummarySection* m_summary;
  ProgressDetailsPanel* m_details;
  EntityEditor* m_frame;
  model::Subscription m_listening;
};

}  // namespace qm::pages
