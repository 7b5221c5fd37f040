#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace qm::pages {
struct RouteContext;
class PageHeader;
}  // namespace qm::pages

namespace qm::app {

// A page with only a header and one centred line: what a location shows when it has no page
// (the window's own), when the item it names does not exist, or when its page failed to be
// made.
class NotFoundPage final : public QWidget {
  Q_OBJECT

 public:
  NotFoundPage(pages::RouteContext& context, const std::string& title, const std::string& message,
               QWidget* parent = nullptr);

  pages::PageHeader* header() const { return m_header; }
  QLabel* messageLabel() const { return m_message; }

 private:
  pages::PageHeader* m_header;
  QLabel* m_message;
};

// The window's page for a location that no route has a page for.
QWidget* makeNoPageFor(pages::RouteContext& context, const std::string& location);

}  // namespace qm::app
