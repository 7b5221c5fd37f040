#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/subscription.h"
#include "pages/common/typography.h"

class QVBoxLayout;

namespace qm::model {
struct PlanCatg;
}
namespace qm::services {
class AppLocalizations;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {
class Router;
class RouteTable;
}  // namespace qm::pages

namespace qm::app {

// One entry of the navigation menu: an icon and a title, drawn by hand on the drawer's surface;
// the entry of the current location has a background of the primary colour at 10 %. Enter,
// Return and Space activate it, Up and Down move to the entry above or below.
class MenuEntryButton final : public QAbstractButton {
  Q_OBJECT

 public:
  MenuEntryButton(pages::Icon icon, const QString& title, bool selected, QWidget* parent = nullptr);

  bool isSelected() const { return m_selected; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  pages::Icon m_icon;
  bool m_selected;
};

// The content of the side drawer, made anew at each opening: the product title, then an entry
// for each destination that has a page, top to bottom: My Day ("/"), My Task ("/my-task"),
// Progress Tracking ("/progress"), My Plans ("/plans"), one per category of planCatgProvider
// ("/category/" + its route id; none while the list loads or failed), Search ("/search") and
// Settings ("/settings"). A tap on an entry whose location is not the current one prepares the
// page's state and goes there (Search and Settings are pushed); every tap then closes the
// drawer.
class NavigationMenu final : public QWidget {
  Q_OBJECT

 public:
  NavigationMenu(const services::AppLocalizations& texts, state::ProviderContainer& container,
                 pages::Router& router, const pages::RouteTable& routes,
                 std::function<void()> closeDrawer, QWidget* parent = nullptr);

  // Asked before the menu leaves the current page: it runs the step that goes on, or does not
  // (an editor whose unsaved changes the user keeps).
  using LeaveGuard = std::function<void(std::function<void()> proceed)>;
  void setLeaveGuard(LeaveGuard guard) { m_leaveGuard = std::move(guard); }

  // The object names of the entries shown, top to bottom.
  std::vector<std::string> entryNames() const;
  // As high as the drawer it lies in, so that the list scrolls only when it is taller.
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Move { go, push };
  struct Destination {
    std::string objectName;
    std::string title;
    pages::Icon icon;
    std::string location;
    Move move;
    // Sets what the page reads before it opens (the day kind, the category).
    std::function<void()> prepare;
  };

  void addEntry(QVBoxLayout* layout, Destination destination);
  void showCategories(const std::vector<model::PlanCatg>& categories);
  void activate(const Destination& destination);

  const services::AppLocalizations& m_texts;
  state::ProviderContainer& m_container;
  pages::Router& m_router;
  const pages::RouteTable& m_routes;
  std::function<void()> m_closeDrawer;
  LeaveGuard m_leaveGuard;
  QVBoxLayout* m_categoryLayout = nullptr;
  std::vector<MenuEntryButton*> m_entries;
  std::vector<MenuEntryButton*> m_categoryEntries;
  model::Subscription m_categories;
};

}  // namespace qm::app
