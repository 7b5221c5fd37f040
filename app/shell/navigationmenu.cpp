/*
 * Fills the side drawer with a title and a scrolling list of entries that lead to the program's
 * pages. The constructor builds the fixed entries through addEntry, which leaves out a destination
 * without a page; if categories have a page, it then subscribes to their list, and showCategories
 * replaces their entries in a container of their own. A click runs activate, which closes the
 * drawer first and then, through the leave guard if one is set, prepares the target page's state
 * and moves the router. The menu also watches its parent's size, because its height hint depends
 * on it.
 */
#include "app/shell/navigationmenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/shell/localization.h"
#include "app/shell/shellicons.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "model/logger.h"
#include "model/plancatg.h"
#include "pages/common/qtext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/textlines.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::app {

namespace ui = pages::ui;
using pages::qs;

MenuEntryButton::MenuEntryButton(pages::Icon icon, const QString& title, bool selected,
                                 QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_selected(selected) {
  // The whole title is kept here; paintEvent shortens it only for drawing, so the accessible name
  // is never the elided one.
  setText(title);
  setAccessibleName(title);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(pages::typeFont(pages::TypeRole::body));
  setFixedHeight(ui::kListRowHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MenuEntryButton::sizeHint() const {
  return QSize(ui::kDrawerWidth, ui::kListRowHeight);
}

void MenuEntryButton::paintEvent(QPaintEvent*) {
  const pages::ColorScheme& scheme = pages::activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = QRectF(rect()).adjusted(ui::kGap12, ui::kGap4, -ui::kGap12, -ui::kGap4);
  // Half the height as the radius makes both ends of the shape full half circles, whatever the row
  // height is.
  const qreal radius = pill.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(pill, radius, radius);
  if (m_selected) {
    painter.fillPath(shape, pages::withOpacity(scheme.primary, ui::kSelectedTintPercent));
  }
  // The pressed or hover tint goes over the selected one, so a selected entry still reacts to the
  // mouse. Pressed is tested first, since a button held down is usually under the mouse too.
  if (isDown()) {
    painter.fillPath(shape, pages::withOpacity(scheme.onSurface, ui::kPressedPercent));
  } else if (underMouse()) {
    painter.fillPath(shape, pages::withOpacity(scheme.onSurface, ui::kHoverPercent));
  }
  if (hasFocus()) {
    painter.setPen(QPen(pages::toQColor(scheme.primary), ui::kFocusRingWidth));
    // The pen is centred on its path, so the ring moves in by half its width to stay within the
    // pill: a width of 2 gives an inset of 1, and the radius shrinks by the same amount to keep
    // the curves parallel.
    const qreal inset = ui::kFocusRingWidth / 2.0;
    painter.drawRoundedRect(pill.adjusted(inset, inset, -inset, -inset), radius - inset,
                            radius - inset);
  }
  const pages::Argb content = m_selected ? scheme.primary : scheme.onSurface;
  const int iconLeft = static_cast<int>(pill.left()) + ui::kGap16;
  const QRect iconArea(iconLeft, 0, ui::kBarIconSize, height());
  painter.setPen(pages::toQColor(m_selected ? scheme.primary : scheme.onSurfaceVariant));
  painter.setFont(pages::iconFont(ui::kBarIconSize));
  painter.drawText(iconArea, Qt::AlignCenter, pages::iconGlyph(m_icon));

  // The elision below measures with this same font. Measured with the lighter one, a selected
  // title could come out wider than its area.
  QFont textFont = font();
  if (m_selected) {
    textFont.setWeight(static_cast<QFont::Weight>(ui::kWeightMedium));
  }
  painter.setFont(textFont);
  painter.setPen(pages::toQColor(content));
  // QRect::right() is the last column inside the rectangle, hence the + 1: an icon area from 28
  // with width 24 has right() 51, and the first free column is 52.
  const int textLeft = iconArea.right() + 1 + ui::kGap12;
  const QRect textArea(textLeft, 0, static_cast<int>(pill.right()) - ui::kGap16 - textLeft,
                       height());
  // A very narrow button makes the width of the text area negative; the elision then gets 0.
  painter.drawText(
      textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
      pages::elidedLine(text(), QFontMetrics(textFont), std::max(0, textArea.width())));
}

void MenuEntryButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // QAbstractButton handles Space by itself but not Return or Enter. animateClick shows the
    // button pressed and then emits clicked, so the keys take the same way as the mouse.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      animateClick();
      return;
    // Down and Up move the focus along the chain as Tab and Shift+Tab do; accepting the event
    // keeps the key from going on to the parent.
    case Qt::Key_Down:
      event->accept();
      focusNextChild();
      return;
    case Qt::Key_Up:
      event->accept();
      focusPreviousChild();
      return;
    default:
      QAbstractButton::keyPressEvent(event);
  }
}

NavigationMenu::NavigationMenu(const services::AppLocalizations& texts,
                               state::ProviderContainer& container, pages::Router& router,
                               const pages::RouteTable& routes, std::function<void()> closeDrawer,
                               QWidget* parent)
    : QWidget(parent),
      m_texts(texts),
      m_container(container),
      m_router(router),
      m_routes(routes),
      m_closeDrawer(std::move(closeDrawer)) {
  setObjectName(QStringLiteral("navigationMenu"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* title = pages::makeElidingLabel(qs(appTitle(texts)), pages::TypeRole::title,
                                        "navigationMenuTitle", this);
  title->setContentsMargins(ui::kGap24 + ui::kGap4, ui::kGap8, ui::kPageMargin, ui::kGap16);
  outer->addWidget(title);
  auto* divider = new QWidget(this);
  divider->setObjectName(QStringLiteral("navigationMenuDivider"));
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  pages::setStyleRole(divider, "divider");
  outer->addWidget(divider);

  auto* scroll = pages::makeControlsScrollArea("navigationMenuScroll", this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, ui::kGap8, 0, ui::kGap8);
  column->setSpacing(0);
  scroll->setWidget(list);
  outer->addWidget(scroll, 1);

  // Gives a function that sets the day kind, to be run when the entry is activated; building the
  // menu changes no state. My Day sets false and My Task true on the same provider, so each has to
  // set it.
  const auto dayKind = [this](bool unspecified) {
    return [this, unspecified] {
      m_container.notifier(engine::dateIsUnspecifiedProvider).set(unspecified);
    };
  };
  addEntry(column, {"menuEntry-myDay", texts.pick("我的一天", "My Day"), icons::kMyDay,
                    std::string(pages::routes::kHome), Move::go, dayKind(false)});
  addEntry(column, {"menuEntry-myTask", texts.pick("我的任务", "My Task"), icons::kMyTask,
                    std::string(pages::routes::kMyTask), Move::go, dayKind(true)});
  addEntry(column, {"menuEntry-progress",
                    texts.pick("进度追踪", "Progress Tracking"),
                    icons::kProgress,
                    std::string(pages::routes::kProgress),
                    Move::go,
                    {}});
  // Drops the category that a category entry may have selected before, as those entries set the
  // same provider.
  addEntry(column, {"menuEntry-plans", texts.pick("计划清单", "My Plans"), icons::kPlans,
                    std::string(pages::routes::kPlans), Move::go,
                    [this] { m_container.notifier(engine::selectedCatgProvider).clear(); }});

  // The categories get a container of their own, so that a later list can replace them between My
  // Plans and Search without moving the fixed entries. addEntry also tells the two kinds apart by
  // this layout.
  auto* categories = new QWidget(list);
  categories->setObjectName(QStringLiteral("navigationMenuCategories"));
  m_categoryLayout = new QVBoxLayout(categories);
  m_categoryLayout->setContentsMargins(0, 0, 0, 0);
  m_categoryLayout->setSpacing(0);
  column->addWidget(categories);

  addEntry(column, {"menuEntry-search",
                    texts.pick("搜索", "Search"),
                    pages::Icon::search,
                    std::string(pages::routes::kSearch),
                    Move::push,
                    {}});
  addEntry(column, {"menuEntry-settings",
                    texts.pick("设置", "Settings"),
                    pages::Icon::settings,
                    std::string(pages::routes::kSettings),
                    Move::push,
                    {}});
  // Takes up the height left over, so the entries stay together at the top.
  column->addStretch(1);

  // The categories lead to the plans page of a category; until that page exists, none is shown
  // and the categories are not even read.
  if (m_routes.hasPage(pages::routes::categoryLocation(model::UuidBytes()))) {
    try {
      // The subscription brings later changes, the read after it a list that is already loaded.
      // Should both deliver the same list, nothing doubles, because showCategories replaces the
      // entries. A failure in either is logged and the fixed entries remain.
      m_categories = m_container.listen(
          engine::planCatgProvider,
          [this](const state::AsyncValue<std::vector<model::PlanCatg>>& value) {
            // A value without data counts as an empty list, which removes the category entries
            // shown so far.
            showCategories(value.hasData() ? *value.value() : std::vector<model::PlanCatg>());
          });
      const auto value = m_container.read(engine::planCatgProvider);
      if (value.hasData()) {
        showCategories(*value.value());
      }
    } catch (const std::exception& e) {
      model::logWarning(std::string("The menu cannot list the categories: ") + e.what());
    }
  }
}

// In a drawer 900 high, a menu that needs 400 asks for 900, and one that needs 1200 asks for 1200.
QSize NavigationMenu::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  if (const QWidget* drawer = parentWidget()) {
    hint.setHeight(std::max(hint.height(), drawer->height()));
  }
  return hint;
}

bool NavigationMenu::event(QEvent* event) {
  // Qt sends the first event while parentWidget() is still the old parent and the second once it
  // is the new one, so the filter moves from one to the other. The hint is renewed because it
  // depends on the parent's height.
  if (event->type() == QEvent::ParentAboutToChange && parentWidget()) {
    parentWidget()->removeEventFilter(this);
  } else if (event->type() == QEvent::ParentChange && parentWidget()) {
    parentWidget()->installEventFilter(this);
    updateGeometry();
  }
  return QWidget::event(event);
}

bool NavigationMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    // Has the layout ask for sizeHint again; the event itself still reaches the parent through the
    // base class's answer.
    updateGeometry();
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<std::string> NavigationMenu::entryNames() const {
  std::vector<std::string> names;
  for (const QAbstractButton* entry : findChildren<QAbstractButton*>()) {
    if (entry->objectName().startsWith(QStringLiteral("menuEntry-"))) {
      names.push_back(pages::toStd(entry->objectName()));
    }
  }
  return names;
}

// Selection needs the exact location: at a category's page that category is marked and My Plans is
// not. The mark is set once, when the entry is made.
void NavigationMenu::addEntry(QVBoxLayout* layout, Destination destination) {
  if (!m_routes.hasPage(destination.location)) {
    return;
  }
  auto* entry =
      new MenuEntryButton(destination.icon, qs(destination.title),
                          m_router.location() == destination.location, layout->parentWidget());
  entry->setObjectName(qs(destination.objectName));
  layout->addWidget(entry);
  // The destination is moved into the handler, so this has to stay its last use here.
  connect(entry, &QAbstractButton::clicked, this,
          [this, destination = std::move(destination)] { activate(destination); });
  (layout == m_categoryLayout ? m_categoryEntries : m_entries).push_back(entry);
}

void NavigationMenu::showCategories(const std::vector<model::PlanCatg>& categories) {
  for (MenuEntryButton* entry : m_categoryEntries) {
    // Deletion waits for the event loop, so an entry is not destroyed in the middle of its own
    // event. Hiding it takes it out of the layout's space until then.
    entry->hide();
    entry->deleteLater();
  }
  m_categoryEntries.clear();
  for (const model::PlanCatg& category : categories) {
    // The handler keeps a copy of the category, since the list is only borrowed for this call.
    addEntry(m_categoryLayout,
             {"menuEntry-category-" + category.uuid.toRouteId(), category.name, icons::kCategory,
              pages::routes::categoryLocation(category.uuid), Move::go, [this, category] {
                m_container.notifier(engine::selectedCatgProvider).set(category);
              }});
  }
}

void NavigationMenu::activate(const Destination& destination) {
  // Copied first: closing the drawer hands this menu to deleteLater. The drawer closes before
  // the navigation, so that the focus it gives back does not land on the page being replaced.
  const Destination chosen = destination;
  pages::Router& router = m_router;
  const bool here = router.location() == chosen.location;
  pages::runGuarded("Closing the navigation menu", [&] {
    if (m_closeDrawer) {
      m_closeDrawer();
    }
  });
  // The entry of the current page only closes the drawer: My Plans tapped at its own location does
  // not clear the selected category.
  if (here) {
    return;
  }
  // The state is set before the move, so that the page opening finds it. Both lie in one step, so
  // a user who stays on an unsaved page keeps the day kind and category as they were.
  const auto proceed = [chosen, &router] {
    pages::runGuarded("The navigation menu", [&] {
      if (chosen.prepare) {
        chosen.prepare();
      }
      if (chosen.move == Move::push) {
        router.push(chosen.location);
      } else {
        router.go(chosen.location);
      }
    });
  };
  const LeaveGuard guard = m_leaveGuard;
  if (!guard) {
    proceed();
    return;
  }
  // From here the guard decides: it may run the step at once, after a question, or not at all.
  pages::runGuarded("Leaving the page", [&] { guard(proceed); });
}

}  // namespace qm::app
