/*
 * Checks the bar that tells how many reminders keep the program running and offers Quit. Each test
 * gives the window a count and a callback for Quit, then compares the places of the bar, its
 * label, its button and the pages. The fixture attaches the shell in its constructor, so the pages
 * exist before a test shows the bar. Events are processed before places are read, because the
 * layout moves things only then.
 */
#include "app/shell/keptrunningbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "tests/app/shell/shellfixture.h"

namespace qm::app {
namespace {

class KeptRunningBarTest : public testing::Test {
 protected:
  KeptRunningBarTest() {
    shell.addTestRoute("home", "/");
    shell.attach(locale);
  }

  const char* locale = "en";
  test::ShellFixture shell;
};

TEST_F(KeptRunningBarTest, ItsLineGrowsWithItsTextAtAnyWidthAndPushesThePagesDown) {
  int quits = 0;
  shell.window.showKeptRunning(2, [&] { ++quits; });
  shell.window.show();
  KeptRunningBar* bar = shell.window.keptRunningBar();
  ASSERT_NE(bar, nullptr);
  // From the narrowest the window's layout allows to the shots' width, in both languages.
  const int narrowest = shell.window.minimumSizeHint().width();
  for (const char* language : {"en", "zh"}) {
    shell.window.setLocalizations(services::lookupAppLocalizations(language));
    for (const int width : {narrowest, 480, 1150}) {
      SCOPED_TRACE(std::string(language) + " at " + std::to_string(width));
      shell.window.resize(width, 750);
      // The line's arrangement follows its width a layout pass or two later.
      for (int turn = 0; turn < 5; ++turn) {
        QApplication::processEvents();
      }
      QLabel* text = bar->text();
      // heightForWidth is the height the wrapped text needs at the width it has now, so a lower
      // label would lose lines.
      EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "cut";
      EXPECT_LE(bar->mapTo(&shell.window, bar->rect().bottomLeft()).y(),
                shell.window.pages()->mapTo(&shell.window, QPoint(0, 0)).y())
          << "it covers the page";
      const int quitLeft = bar->quitButton()->mapTo(bar, QPoint(0, 0)).x();
      EXPECT_LE(quitLeft + bar->quitButton()->width(), bar->width()) << "Quit is cut off";
      // Where the words would stand in a narrow column beside them, the buttons go under them.
      const bool under = bar->quitButton()->mapTo(bar, QPoint(0, 0)).y() >=
                         text->mapTo(bar, QPoint(0, text->height())).y();
      // Of the three widths only 1150 has the button beside the text; 480 and the narrowest put it
      // below.
      EXPECT_EQ(under, width < 1150);
    }
  }
  // The loop ended on "zh", so the bar has translated itself and kept the count of 2 it was given
  // before.
  EXPECT_EQ(bar->text()->text().toStdString(),
            "墨桐日笺一直在后台运行，以发出 2 条提醒。退出后，下次启动前不会再有提醒。");
  EXPECT_EQ(bar->quitButton()->text(), QStringLiteral("退出"));

  bar->quitButton()->click();
  EXPECT_EQ(quits, 1);
}

TEST_F(KeptRunningBarTest, ShownAgainItTellsTheNewCountAndHiddenItLeavesTheWholeWindowToThePages) {
  shell.window.showKeptRunning(3, [] {});
  shell.window.show();
  shell.window.hideKeptRunning();
  QApplication::processEvents();
  EXPECT_FALSE(shell.window.keptRunningBar()->isVisible());
  EXPECT_EQ(shell.window.pages()->mapTo(&shell.window, QPoint(0, 0)).y(), 0);

  shell.window.showKeptRunning(1, [] {});
  EXPECT_TRUE(shell.window.keptRunningBar()->isVisible());
  EXPECT_TRUE(shell.window.keptRunningBar()->text()->text().contains(
      QStringLiteral("to ring 1 reminder.")));
}

}  // namespace
}  // namespace qm::app
