#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "model/enums.h"
#include "model/future.h"
#include "pages/common/pagecontext.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

class ProgressAccountList;

// The add sheet: Cancel, the title and "Add" above a name field and the choice of Time or Count
// (Time at first). "Add" with a name of only white space does nothing; otherwise it hands the
// trimmed name and the mode to onAdd (sync on), and the sheet's owner closes it.
class AddProgressAccountDialog final : public QWidget {
  Q_OBJECT

 public:
  using OnAdd =
      std::function<void(const std::string& name, model::ProgressDebtMode mode, bool enableSync)>;

  AddProgressAccountDialog(const services::AppLocalizations& texts, OnAdd onAdd,
                           std::function<void()> onCancel, QWidget* parent = nullptr);

  model::ProgressDebtMode mode() const { return m_mode; }
  void setMode(model::ProgressDebtMode mode);
  QLineEdit* nameField() const { return m_name; }
  QPushButton* addButton() const { return m_add; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* timeSegment() const { return m_time; }
  QPushButton* countSegment() const { return m_count; }

  // What "Add" does.
  void add();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  OnAdd m_onAdd;
  model::ProgressDebtMode m_mode = model::ProgressDebtMode::time;
  QPushButton* m_cancel;
  QPushButton* m_add;
  QLineEdit* m_name;
  QPushButton* m_time;
  QPushButton* m_count;
};

// "/progress": the progress accounts with their balances under a header with the menu button,
// "Progress Tracking" and the add button; a tile opens the account's editor.
class ProgressAccountsPage final : public QWidget {
  Q_OBJECT

 public:
  ProgressAccountsPage(RouteContext& context, QWidget* parent = nullptr);

  ProgressAccountList* list() const { return m_list; }
  QToolButton* addButton() const { return m_addButton; }

  // Opens the add sheet.
  void openAddSheet();
  // The sheet's add action: creates the account; at the limit of ten it says so; the sheet closes
  // either way, while any other failure leaves it open with a snackbar.
  void addAccount(const std::string& name, model::ProgressDebtMode mode, bool enableSync);

 private:
  RouteContext& m_context;
  ProgressAccountList* m_list;
  QToolButton* m_addButton;
};

}  // namespace qm::pages
