// The Tab stops of a window: the frames that forward their focus, a list's row widgets, controls
// in a scroll area, and the walker that tells a user's faults.
#include "pages/common/focusorder.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "tests/pages/common/tabcycle.h"
#include "tests/pages/common/widgetapplication.h"

namespace qm::test {
namespace {

using Names = std::vector<std::string>;

template <class W>
W* made(const char* name, QWidget* parent) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  widget->setFocusPolicy(Qt::StrongFocus);
  if (auto* layout = parent->layout()) {
    layout->addWidget(widget);
  }
  return widget;
}

// Tab and Shift+Tab from the start through the window's own chain, as a window that walks its
// stops with focusNextStop does.
class StopWindow final : public QWidget {
 protected:
  bool focusNextPrevChild(bool next) override { return pages::focusNextStop(this, next); }
};

struct Shown {
  Shown() {
    window.resize(400, 300);
    new QVBoxLayout(&window);
  }
  void show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // First: every widget needs it.
  QApplication& application = widgetApplication();
  StopWindow window;
};

TEST(FocusOrderTest, AFrameThatHandsItsFocusToAControlInsideItIsNoStopOfItsOwn) {
  Shown shown;
  made<QPushButton>("before", &shown.window);
  auto* frame = new QWidget(&shown.window);
  frame->setObjectName(QStringLiteral("frame"));
  new QVBoxLayout(frame);
  shown.window.layout()->addWidget(frame);
  made<QPushButton>("header", frame);
  auto* list = made<QPushButton>("list", frame);
  // A page naming its list through a proxy: Qt's chain sends a Tab reaching the frame to the list.
  frame->setFocusProxy(list);
  made<QPushButton>("after", &shown.window);
  shown.show();
  const TabCycle cycle = walkTabCycle(shown.window.findChild<QWidget*>(QStringLiteral("before")));
  EXPECT_EQ(cycle.forward, (Names{"before", "header", "list", "after"}));
  EXPECT_EQ(cycle.backward, cycle.forward);
}

TEST(FocusOrderTest, AListsRowWidgetsComeWithTheirRowsWhateverOrderTheyWereMadeIn) {
  Shown shown;
  made<QPushButton>("above", &shown.window);
  auto* list = made<QListView>("list", &shown.window);
  auto* model = new QStringListModel(
      {QStringLiteral("banner"), QStringLiteral("task"), QStringLiteral("footer")}, list);
  list->setModel(model);
  shown.show();
  // The footer's widget made first, the banner's later: both join the chain at its end.
  auto* footer = new QPushButton(QStringLiteral("next day"));
  footer->setObjectName(QStringLiteral("footerButton"));
  list->setIndexWidget(model->index(2), footer);
  auto* banner = new QPushButton(QStringLiteral("clear"));
  banner->setObjectName(QStringLiteral("bannerButton"));
  list->setIndexWidget(model->index(0), banner);
  pages::orderTabsAsLaidOut(&shown.window);
  const TabCycle cycle = walkTabCycle(shown.window.findChild<QWidget*>(QStringLiteral("above")));
  EXPECT_EQ(cycle.forward, (Names{"above", "bannerButton", "list", "footerButton"}));
  EXPECT_EQ(cycle.backward, cycle.forward);
}

TEST(FocusOrderTest, AFieldFocusedInAScrollAreaIsScrolledWhollyIntoView) {
  Shown shown;
  made<QPushButton>("outside", &shown.window);
  auto* area = new QScrollArea(&shown.window);
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->addSpacing(200);
  auto* field = made<QLineEdit>("field", content);
  column->addSpacing(600);
  area->setWidget(content);
  area->setFixedHeight(150);
  shown.window.layout()->addWidget(area);
  shown.show();
  pages::scrollFocusIntoView();
  // From outside the area: the area's own Tab handling never sees it.
  QTest::keyClick(shown.window.findChild<QWidget*>(QStringLiteral("outside")), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), field);
  const QRect inView(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
  EXPECT_TRUE(area->viewport()->rect().contains(inView))
      << inView.top() << ".." << inView.bottom() << " in 0.." << area->viewport()->height();
  EXPECT_EQ(walkTabCycle(field).faults, Names{});
}

TEST(FocusOrderTest, TheWalkerTellsAStopWithoutARingAndOneOutOfView) {
  Shown shown;
  made<QPushButton>("ringed", &shown.window);
  // Takes the keyboard and draws nothing for it.
  made<QWidget>("bare", &shown.window)->setMinimumHeight(40);
  shown.show();
  const TabCycle cycle = walkTabCycle(shown.window.findChild<QWidget*>(QStringLiteral("ringed")));
  EXPECT_EQ(cycle.forward, (Names{"ringed", "bare"}));
  EXPECT_EQ(cycle.faults, Names{"bare: no focus ring"});
}

// Screen order: a short control and a taller one after it are one row, read left to right
// though the taller one's top stands higher; a step from below back up to that row goes against the
// screen.
TEST(FocusOrderTest, TheWalkerReadsARowLeftToRightAndTellsAStepBackUp) {
  Shown shown;
  auto* row = new QWidget(&shown.window);
  row->setFixedHeight(48);
  auto* line = new QHBoxLayout(row);
  shown.window.layout()->addWidget(row);
  auto* field = new QPushButton(row);
  field->setObjectName(QStringLiteral("field"));
  field->setFixedHeight(24);
  line->addWidget(field, 0, Qt::AlignBottom);
  auto* button = made<QPushButton>("button", row);
  button->setFixedHeight(40);
  auto* below = made<QPushButton>("below", &shown.window);
  shown.show();
  TabCycle cycle = walkTabCycle(field);
  ASSERT_EQ(cycle.forward, (Names{"field", "button", "below"}));
  EXPECT_EQ(screenOrderFaults(cycle), Names{});

  QWidget::setTabOrder(field, below);
  QWidget::setTabOrder(below, button);
  cycle = walkTabCycle(field);
  ASSERT_EQ(cycle.forward, (Names{"field", "below", "button"}));
  const Names faults = screenOrderFaults(cycle);
  ASSERT_EQ(faults.size(), 1U) << testing::PrintToString(faults);
  EXPECT_EQ(faults[0].rfind("below (", 0), 0U) << faults[0];
  EXPECT_NE(faults[0].find(" -> button ("), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace qm::test
