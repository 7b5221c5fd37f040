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
  // For a page that is always pushed: at the bottom of the stack (the program started there) its
  // back arrow goes to where the page is opened from, instead of offering the menu.
  PageHeader(RouteContext& context, const std::string& title, const std::string& openedFrom,
             QWidget* parent = nullptr);

  // Whether the leading button goes back rather than opening the menu.
  bool goesBack() const { return m_goesBack; }

  QToolButton* leadingButton() const { return m_leading; }
  QLabel* titleLabel() const { return m_title; }

 private:
  QToolButton* m_leading;
  bool m_goesBack = false;
  QLabel* m_title;
};

// Escape goes back as the header's back button does; the first page has none unless its header
// goes back all the same. True when the key was taken.
bool goBackOnEscape(QKeyEvent* event, PageHeader* header, bool isRoot);

}  // namespace qm::pages
