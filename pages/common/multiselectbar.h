#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "model/subscription.h"
#include "model/taskwrapper.h"
#include "pages/common/selectkind.h"

class QPushButton;
class QToolButton;

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

// The page that acts on several items of a list at once, pushed without a location of its own.
// A header bar in the primary colour with the back arrow (which empties the selection and closes
// the page) and the select-all toggle; the list in selection mode over the background; while
// something is selected, a bar at the bottom with "No Date" (only on a day), "Specify Date" and
// delete for tasks, delete alone for other kinds. Keyboard: Escape goes back, Ctrl+A is the
// select-all toggle, Tab reaches the toggle and the bottom buttons.
class MultiSelectBar final : public QWidget {
  Q_OBJECT

 public:
  MultiSelectBar(RouteContext& context, std::unique_ptr<SelectKind> kind,
                 QWidget* parent = nullptr);
  ~MultiSelectBar() override;

  QToolButton* backButton() const { return m_back; }
  QToolButton* selectAllButton() const { return m_selectAll; }
  QWidget* list() const { return m_list; }
  QWidget* bottomBar() const { return m_bottom; }
  QPushButton* noDateButton() const { return m_noDate; }
  QPushButton* specifyDateButton() const { return m_specifyDate; }
  QToolButton* deleteButton() const { return m_delete; }
  // What the select-all toggle shows: every listed item is selected.
  bool showsAllSelected() const { return m_allSelected; }

  // Empties the selection and closes the page.
  void back();
  // Selects every item listed now, or nothing when all of them were selected.
  void toggleSelectAll();
  // Asks before taking the date away from the selected tasks.
  void askNoDate();
  // Opens the date picker to move the selected tasks to the day picked.
  void pickDate();
  // Asks before deleting the selection; the page closes after the delete.
  void askDelete();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void followSelection();
  void followAllSelected();
  void placeSnackbars();
  std::vector<model::UuidBytes> selectedNow() const;

  RouteContext& m_context;
  std::unique_ptr<SelectKind> m_kind;
  bool m_allSelected = false;
  QToolButton* m_back;
  QToolButton* m_selectAll;
  QWidget* m_list;
  QWidget* m_bottom;
  QPushButton* m_noDate = nullptr;
  QPushButton* m_specifyDate = nullptr;
  QToolButton* m_delete;
  model::Subscription m_selection;
  model::Subscription m_all;
};

}  // namespace qm::pages
