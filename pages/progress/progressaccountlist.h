#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/progressdebtmodel.h"
#include "model/subscription.h"
#include "pages/common/pagecontext.h"
#include "pages/common/reorderlistview.h"

class QLabel;
class QStackedWidget;

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class BusyIndicator;
class ListHeader;

// The accounts of the list, one row each, with their balance texts as roles.
class ProgressAccountListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    // The account's name is the display text.
    SubtitleRole = Qt::UserRole + 1,
    ValueTextRole,
    // Whether the balance is in its bad state (the warning sign in the error colour).
    FlagRole,
  };

  ProgressAccountListModel(const services::AppLocalizations& texts, QObject* parent = nullptr);

  void setAccounts(std::vector<model::ProgressDebtModel> accounts);
  const std::vector<model::ProgressDebtModel>& accounts() const { return m_accounts; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const services::AppLocalizations& m_texts;
  std::vector<model::ProgressDebtModel> m_accounts;
};

// One account as a card: the balance icon, the name, the balance word with the unsigned balance,
// and the signed balance at the end, coloured like the icon.
class ProgressAccountTile final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The view of the accounts: a click, Enter or Return opens one; a drag or Ctrl+Up and Ctrl+Down
// move one.
class ProgressAccountView final : public ReorderListView {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(int row)> open;
    // The toolkit's convention: newIndex counts in the list as it was before the move.
    std::function<void(int oldIndex, int newIndex)> reorder;
  };

  ProgressAccountView(Actions actions, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void dropped(int row, int before) override;
  void rowClicked(const QModelIndex& index, const QPoint& point) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Actions m_actions;
};

// The list body of the accounts page: follows pgrsProvider; a busy ring while it has no value,
// the failure in the error colour, else the accounts and the footer ("3 Progress Account").
class ProgressAccountList final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    // The account's editor.
    std::function<void(const model::ProgressDebtModel&)> open;
  };

  ProgressAccountList(PageContext context, state::ProviderContainer& container, Input input,
                      QWidget* parent = nullptr);

  ProgressAccountListModel* model() const { return m_model; }
  ProgressAccountView* view() const { return m_view; }
  ListHeader* footer() const { return m_footer; }
  QLabel* errorLabel() const { return m_error; }
  bool isLoading() const;
  bool isShowingError() const;

  // The drop of a drag, and the keyboard's moves.
  void reorder(int oldIndex, int newIndex);

 private:
  void follow(const std::optional<std::vector<model::ProgressDebtModel>>& accounts,
              const std::exception_ptr& error);

  PageContext m_context;
  state::ProviderContainer& m_container;
  Input m_input;
  QStackedWidget* m_states;
  BusyIndicator* m_busy;
  QLabel* m_error;
  QWidget* m_content;
  ProgressAccountListModel* m_model;
  ProgressAccountView* m_view;
  ListHeader* m_footer;
  model::Subscription m_accounts;
};

}  // namespace qm::pages
