/*
 * Exercises the sheets, drawers, menus and snackbars that lie over a page, inside one real host
 * window. Each overlay test opens a layer with a small content widget, then closes it by click or
 * key and reads what the close callback appended to a shared result list. Snackbar tests replace
 * real time with a manual scheduler, so messages change only when a test advances it. The host
 * must be active before the first key is sent, because the Escape tests depend on where keyboard
 * focus lies.
 */
#include "pages/common/overlays.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pages/common/popupmenu.h"
#include "pages/common/uimetrics.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/manualscheduler.h"

namespace qm::pages {
namespace {

// Owns the host window and the result list. Overlays are locals of the test bodies, so they are
// destroyed before the host they were given as parent.
class OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(ui::kShotWidth, ui::kShotHeight);
    host.show();
    host.activateWindow();
    // Focus settles only in an active window. The fatal assertion in SetUp keeps the test body
    // from running without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  }

  // A sheet's content with one button that closes the sheet with a choice.
  QWidget* content(OverlayLayer& layer, const char* choice) {
    auto* widget = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Choose"), widget);
    button->setObjectName(QStringLiteral("choose"));
    button->resize(200, 40);
    widget->setMinimumSize(200, 120);
    // Copies the text into a string that the click handler captures by value, so the handler does
    // not depend on the caller's pointer.
    const std::string value = choice;
    // The layer is the connection's context object, so the connection ends with the layer that the
    // handler refers to.
    QObject::connect(button, &QPushButton::clicked, &layer,
                     [&layer, value] { layer.closeWith(value); });
    return widget;
  }

  // Declared before host because members are built in order and a QWidget needs an existing
  // QApplication.
  QApplication& app = test::widgetApplication();
  QWidget host;
  std::vector<std::optional<std::string>> results;
  // Appends instead of overwriting, so a callback that ran twice for one close would show as an
  // extra entry.
  OverlayLayer::Closed record = [this](std::optional<std::string> r) { results.push_back(r); };
};

TEST_F(OverlaysTest, ABottomSheetLiesCentredAtTheBottomAndClosesWithItsChoice) {
  BottomSheet sheet(&host);
  sheet.open(content(sheet, "picked"), record);
  ASSERT_TRUE(sheet.isOpen());
  EXPECT_EQ(sheet.geometry(), host.rect()) << "the scrim covers the host";
  const QRect panel = sheet.panel()->geometry();
  EXPECT_EQ(panel.width(), ui::kSheetMaxWidth);
  EXPECT_EQ(panel.center().x(), host.rect().center().x());
  // Both values are in host coordinates, since the layer covers the host from its origin; equal
  // bottoms mean no gap below the panel.
  EXPECT_EQ(panel.bottom(), host.rect().bottom());
  sheet.panel()->findChild<QPushButton*>(QStringLiteral("choose"))->click();
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"picked"}));
}

TEST_F(OverlaysTest, AClickOnTheScrimOrEscapeClosesWithNoResult) {
  BottomSheet sheet(&host);
  sheet.open(content(sheet, "picked"), record);
  // A click on the panel itself keeps the sheet open.
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, sheet.panel()->geometry().center());
  EXPECT_TRUE(sheet.isOpen());
  // Near the top left corner, away from a panel that is centred and flush with the bottom, so the
  // scrim itself gets the click.
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(sheet.isOpen());
  // Opens the same sheet again: closing must leave the layer ready for new content and a new
  // callback.
  sheet.open(content(sheet, "picked"), record);
  // The key goes to a button inside the panel, so Escape has to work from the content and not just
  // from the layer itself.
  QTest::keyClick(sheet.panel()->findChild<QPushButton*>(QStringLiteral("choose")), Qt::Key_Escape);
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

TEST_F(OverlaysTest, EscapeClosesTheTopOverlayFirst) {
  SideDrawer drawer(&host);
  BottomSheet sheet(&host);
  drawer.open(content(drawer, "drawer"),
              [&](std::optional<std::string>) { results.emplace_back("drawer closed"); });
  EXPECT_EQ(drawer.panel()->geometry(), QRect(0, 0, ui::kDrawerWidth, host.height()));
  sheet.open(content(sheet, "sheet"),
             [&](std::optional<std::string>) { results.emplace_back("sheet closed"); });
  // Focus may rest on the layer or on something inside it. A null focus widget fails here too,
  // before keyClick would receive it.
  ASSERT_TRUE(sheet.isAncestorOf(host.focusWidget()) || host.focusWidget() == &sheet);
  QTest::keyClick(host.focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_TRUE(drawer.isOpen());
  ASSERT_TRUE(drawer.isAncestorOf(host.focusWidget()) || host.focusWidget() == &drawer)
      << "the focus goes back to the layer below";
  QTest::keyClick(host.focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(drawer.isOpen());
  // The order of the entries proves that the first Escape reached the sheet alone and the second
  // reached the drawer.
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"sheet closed", "drawer closed"}));
}

TEST_F(OverlaysTest, TheLayerFollowsItsHostsSize) {
  SideDrawer drawer(&host);
  drawer.open(content(drawer, "x"));
  // No event loop runs between this resize and the checks, so the layer has to adapt during the
  // resize itself.
  host.resize(900, 600);
  EXPECT_EQ(drawer.geometry(), QRect(0, 0, 900, 600));
  EXPECT_EQ(drawer.panel()->height(), 600);
}

// Menus opened from a button near the window's right edge (My Day's, the editor's "More") and
// row menus near the bottom stay inside the window; the screen is wider than the window.
TEST_F(OverlaysTest, MenusOpenInsideTheWindow) {
  QWidget window;
  window.setGeometry(0, 0, 400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Taken after the window is exposed, in global coordinates, because a menu is a top-level window
  // and reports its geometry on the screen.
  const QRect room(window.mapToGlobal(QPoint(0, 0)), window.size());
  QPointer<QMenu> current;
  const std::vector<PopupMenuEntry> entries = {{QStringLiteral("Select several tasks"), {}},
                                               {QStringLiteral("Import"), {}}};
  // In a 400 by 300 window these points lie 10 pixels from the right edge, 10 from the bottom, and
  // 5 from both.
  for (const QPoint& at : {QPoint(390, 40), QPoint(20, 290), QPoint(395, 295)}) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()).toStdString());
    popupMenu(&window, current, QStringLiteral("menu"), entries, window.mapToGlobal(at),
              [](std::size_t) {});
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(current));
    EXPECT_TRUE(room.contains(current->geometry())) << "inside the window";
    current->close();
  }

  // A tool button's menu, placed by the button below itself.
  auto* button = new QToolButton(&window);
  // The button spans x 370 to 393, so a menu aligned with its left edge has just 30 pixels before
  // the window ends.
  button->setGeometry(370, 10, 24, 24);
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  menu->addAction(QStringLiteral("Export plan"));
  menu->addAction(QStringLiteral("Delete plan"));
  keepInsideWindow(menu, button);
  button->setMenu(menu);
  button->show();
  // Queued before showMenu, which does not return until the menu closes. The checks therefore run
  // inside the menu's own event loop, and the close at their end lets the test go on.
  QTimer::singleShot(0, menu, [menu, room] {
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(room.contains(menu->geometry())) << "inside the window";
    menu->close();
  });
  button->showMenu();
}

// Adds a clock that the test moves by hand. As a fixture member it outlives each SnackbarHost made
// in a test body.
class SnackbarTest : public OverlaysTest {
 protected:
  test::ManualScheduler scheduler;
};

TEST_F(SnackbarTest, ShowsOneMessageAtATimeForFourSecondsEach) {
  SnackbarHost snackbars(&host, scheduler);
  EXPECT_EQ(snackbars.currentText(), std::nullopt);
  snackbars.showSnackbar("Copied to clipboard");
  snackbars.showSnackbar("Error: disk full", SnackbarKind::error);
  EXPECT_EQ(snackbars.currentText(), "Copied to clipboard");
  // The message on show is not counted as waiting.
  EXPECT_EQ(snackbars.waitingCount(), 1U);
  // One millisecond short of the duration the first message must still stand; the next single
  // millisecond brings the second.
  scheduler.advance(ui::kSnackbarDurationMs - 1);
  EXPECT_EQ(snackbars.currentText(), "Copied to clipboard");
  scheduler.advance(1);
  EXPECT_EQ(snackbars.currentText(), "Error: disk full");
  EXPECT_EQ(snackbars.findChild<QLabel*>(QStringLiteral("snackbarText"))->property("qmRole"),
            QStringLiteral("snackbarError"));
  // The second message's time starts when it appears, not when it was requested, so it takes
  // another full duration to clear.
  scheduler.advance(ui::kSnackbarDurationMs);
  EXPECT_EQ(snackbars.currentText(), std::nullopt);
  EXPECT_FALSE(snackbars.isVisible());
}

TEST_F(SnackbarTest, SitsAtTheBottomCentreAboveTheOffset) {
  SnackbarHost snackbars(&host, scheduler);
  snackbars.showSnackbar("已复制到剪贴板");
  EXPECT_LE(snackbars.width(), ui::kSnackbarMaxWidth);
  EXPECT_EQ(snackbars.geometry().center().x(), host.rect().center().x());
  // QRect's bottom is top plus height minus one, hence the final 1: a host 600 high with a margin
  // of 16 would put the bar's last row at 583.
  EXPECT_EQ(snackbars.geometry().bottom(), host.height() - ui::kSnackbarBottomMargin - 1);
  snackbars.setBottomOffset(56);
  EXPECT_EQ(snackbars.geometry().bottom(), host.height() - ui::kSnackbarBottomMargin - 56 - 1);
}

TEST_F(SnackbarTest, AnOffsetSetWhileNothingIsShownHoldsForTheNextMessage) {
  SnackbarHost snackbars(&host, scheduler);
  snackbars.setBottomOffset(56);
  snackbars.showSnackbar("已复制到剪贴板");
  EXPECT_EQ(snackbars.geometry().bottom(), host.height() - ui::kSnackbarBottomMargin - 56 - 1);
  scheduler.advance(ui::kSnackbarDurationMs);
  // Changed after the message has expired, so the earlier offset of 56 must not linger for the
  // next one.
  snackbars.setBottomOffset(0);
  snackbars.showSnackbar("Copied to clipboard");
  EXPECT_EQ(snackbars.geometry().bottom(), host.height() - ui::kSnackbarBottomMargin - 1);
}

TEST_F(SnackbarTest, AMessageKeepsItsPaddingInAHostStyledBeforeIt) {
  // A window of its own, because SetUp has already shown the shared host and here the snackbar
  // must exist before its window is first shown.
  QWidget window;
  window.resize(800, 600);
  SnackbarHost snackbars(&window, scheduler);
  window.show();  // styles the hidden message label without its role
  snackbars.showSnackbar("Copied to clipboard");
  auto* label = snackbars.findChild<QLabel*>(QStringLiteral("snackbarText"));
  EXPECT_EQ(label->contentsMargins().left(), ui::kGap16);
  EXPECT_EQ(snackbars.height(), label->sizeHint().height());
  // A lower bound from the font itself: one line of text plus the gap above and below. It catches
  // a label whose height was computed without padding.
  EXPECT_GE(snackbars.height(), label->fontMetrics().height() + 2 * ui::kGap12);
}

TEST_F(SnackbarTest, AHostThatIsGoneLeavesNoTimerBehind) {
  {
    // The inner scope destroys the snackbar while its message is still timed. A callback left in
    // the scheduler could later run against the dead widget.
    SnackbarHost snackbars(&host, scheduler);
    snackbars.showSnackbar("bye");
  }
  EXPECT_EQ(scheduler.pendingCount(), 0U);
}

}  // namespace
}  // namespace qm::pages
