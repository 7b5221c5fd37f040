#pragma once

#include <QWidget>
#include <optional>

#include "model/datetime.h"

namespace qm::app {
struct RouteContext;
}

namespace qm::pages {

// The bar that floats over the bottom of My Day: "Add a Task", or the typed draft in italics.
// A click, Enter or Space opens the new-task form in the window's bottom sheet; the form's task
// goes to the bar's day (none: the tasks without a date).
class AddTaskBar final : public QWidget {
  Q_OBJECT

 public:
  AddTaskBar(app::RouteContext& context, std::optional<model::DateTime> date,
             QWidget* parent = nullptr);

  void setDate(std::optional<model::DateTime> date);
  const std::optional<model::DateTime>& date() const { return m_date; }
  // Opens the new-task form.
  void open();

 private:
  app::RouteContext& m_context;
  std::optional<model::DateTime> m_date;
};

}  // namespace qm::pages
