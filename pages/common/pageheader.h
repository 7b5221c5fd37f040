#pragma once

#include <QWidget>
#include <string>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace qm::pages {

struct RouteContext;

// The header bar of a routed page: the menu button on a page at the bottom of the stack, else
// the back button, then the title (cut with "…" when too long). 64 high in the primary colour.
class PageHeader final : public QWidget {
  Q_OBJECT

 public:
  PageHeader(RouteContext& context, const std::string& title, QWidget* parent = nullptr);

  QToolButton* leadingButton() const { return m_leading; }
  QLabel* titleLabel() const { return m_title; }

 private:
  QToolButton* m_leading;
  QLabel* m_title;
};

// Escape goes back as the header's back button does; the first page has none. True when the
// key was taken.
bool goBackOnEscape(QKeyEvent* event, PageHeader* header, bool isRoot);

}  // namespace qm::pages
