#pragma once

#include <QFont>
#include <QWidget>
#include <optional>

#include "engine/newtaskentry.h"
#include "model/datetime.h"
#include "model/subscription.h"
#include "pages/common/typography.h"

namespace qm::pages {
struct RouteContext;
}

namespace qm::pages {

// The bar that floats over the bottom of My Day: "Add a Task", or the typed draft in italics.
// A click, Enter or Space opens the new-task form in the window's bottom sheet; the form's task
// goes to the bar's day (none: the tasks without a date).
class AddTaskBar final : public QWidget {
  Q_OBJECT

 public:
  AddTaskBar(RouteContext& context, std::optional<model::DateTime> date, QWidget* parent = nullptr);

  void setDate(std::optional<model::DateTime> date);
  const std::optional<model::DateTime>& date() const { return m_date; }
  // Opens the new-task form.
  void open();

  // What the bar shows now: the line, its icon and the font it is drawn in.
  const engine::AddTaskBarLine& line() const { return m_line; }
  Icon icon() const { return m_line.typed ? Icon::edit : Icon::add; }
  QFont lineFont() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Takes the draft's content; redraws only when it changed.
  void follow(const std::string& content);

  RouteContext& m_context;
  std::optional<model::DateTime> m_date;
  std::string m_content;
  engine::AddTaskBarLine m_line;
  bool m_hovered = false;
  bool m_pressed = false;
  model::Subscription m_draft;
};

}  // namespace qm::pages
