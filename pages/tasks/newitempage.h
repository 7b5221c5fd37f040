#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/plancatg.h"
#include "model/progressdebtmodel.h"
#include "model/subscription.h"
#include "model/tempitemstate.h"
#include "pages/common/pagecontext.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class TempItemNotifier;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class BottomSheet;
class ChoiceField;
class DateField;
class DurationField;
class ReminderSwitch;
class StartTimeField;

enum class NewItemKind { task, plan };

// The form of a new task (from the add-task bar) or a new plan, shown in the window's bottom
// sheet: Cancel, the title and a bold Add above the text field, then the options. Every change
// goes to the draft at once (tempTaskProvider or tempPlanProvider), so a sheet closed by the
// scrim or Escape keeps it. Cancel empties the draft; Add (also Ctrl+Return, and Return in the
// one-line field) stores the item and empties the draft only once it is stored; a failure
// leaves the sheet open with what was typed and shows "Error: …".
//
// A task's form without a date (the tasks without a date) takes up to five lines and offers
// only the progress account; otherwise it offers the reminder, the start time, the duration,
// the date (task) or the category (plan), then the progress account while accounts exist.
class NewItemPage final : public QWidget {
  Q_OBJECT

 public:
  // Stores a new plan from the submitted entry; throws when it cannot.
  using PlanSubmit = std::function<void(const model::TempItemState&)>;

  NewItemPage(RouteContext& context, std::string title, NewItemKind kind,
              std::optional<model::DateTime> date, QWidget* parent = nullptr);
  ~NewItemPage() override;

  // How a plan's Add stores it; without one a plan's Add does nothing.
  void setPlanSubmit(PlanSubmit submit) { m_planSubmit = std::move(submit); }

  NewItemKind kind() const { return m_kind; }
  bool isMultiLine() const { return m_multiLine; }
  // The text as typed, and the field it is typed in (a line edit, or a text edit when
  // multi-line).
  QString text() const;
  QWidget* textField() const;
  QLineEdit* lineField() const { return m_line; }
  QPlainTextEdit* multiLineField() const { return m_lines; }
  void focusText();

  // The option rows; none where the form has no such row (or, for the account, while there is
  // no account to choose).
  ReminderSwitch* reminderSwitch() const { return m_reminder; }
  StartTimeField* startTimeField() const { return m_startTime; }
  DurationField* durationField() const { return m_duration; }
  DateField* dateField() const { return m_dateField; }
  ChoiceField* categoryField() const { return m_category; }
  ChoiceField* accountField() const;
  QPushButton* addButton() const { return m_add; }
  QPushButton* cancelButton() const { return m_cancel; }

  void cancel();
  void submit();

  // The share of the window's height the form fills.
  QSize sizeHint() const override;

 private:
  // The form's parts, top to bottom; each adds its widgets to the layout it is given.
  void buildHeader(QVBoxLayout* column, const std::string& title);
  void buildTextField(QVBoxLayout* column, const model::TempItemState& start);
  void buildOptions(QVBoxLayout* column, const model::TempItemState& start);
  void buildTimingRows(QVBoxLayout* list, QWidget* rows, const model::TempItemState& start);
  void buildDateRow(QVBoxLayout* list, QWidget* rows);
  void buildCategoryRow(QVBoxLayout* list, QWidget* rows);
  void buildAccountRow(QVBoxLayout* list, QWidget* rows);
  void loadCategories();
  void buildKeyboardPath();
  void addSubmitShortcuts();
  void listenToDraftAndAccounts();

  engine::TempItemNotifier& draft() const;
  model::TempItemState entry() const;
  void refresh();
  void refreshAccounts();
  void submitTask();
  void submitPlan();
  // Closes the sheet the form is in.
  void close(const std::string& result);

  state::ProviderContainer& m_container;
  PageContext m_page;
  BottomSheet& m_sheet;
  NewItemKind m_kind;
  std::optional<model::DateTime> m_date;
  bool m_multiLine;
  PlanSubmit m_planSubmit;
  std::vector<model::PlanCatg> m_categories;
  // The category the plans page shows, read when the form opens.
  std::optional<model::PlanCatg> m_pageCategory;
  std::optional<std::vector<model::ProgressDebtModel>> m_accounts;

  QPushButton* m_cancel = nullptr;
  QPushButton* m_add = nullptr;
  QLineEdit* m_line = nullptr;
  QPlainTextEdit* m_lines = nullptr;
  QScrollArea* m_options = nullptr;
  ReminderSwitch* m_reminder = nullptr;
  StartTimeField* m_startTime = nullptr;
  DurationField* m_duration = nullptr;
  DateField* m_dateField = nullptr;
  ChoiceField* m_category = nullptr;
  ChoiceField* m_account = nullptr;
  model::Subscription m_onDraft;
  model::Subscription m_onAccounts;
};

}  // namespace qm::pages
