/*
 * Drives the day selector with key presses inside an open sheet, then checks where the focus is
 * and which day the container holds. The fixture opens the selector with a callback that dismisses
 * the sheet, so a closed sheet means a row was chosen and an open one means the keys only moved
 * the focus. The chosen day is read back from the container rather than from the widget.
 */
#include "pages/day/dayselector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "engine/providers.h"
#include "model/datefunctions.h"
#include "pages/common/listrow.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::pages {
namespace {

using test::day::DayPageFixture;

struct SelectorKeysCase {
  std::string name;
  std::vector<Qt::Key> keys;
  // Where the keyboard is after the keys, while the sheet is still open; empty once closed.
  std::string focus;
  // The day shown after the keys.
  std::string day;
  friend void PrintTo(const SelectorKeysCase& c, std::ostream* out) { *out << c.name; }
};

class DaySelectorKeys : public ::testing::TestWithParam<SelectorKeysCase> {
 protected:
  void SetUp() override {
    f.host.show();
    f.host.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so no key
    // could be sent without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
    auto* selector =
        new DaySelectorBar(f.pageContext(), f.container, [this] { f.sheet.dismiss(); });
    f.sheet.open(selector);
    selector->focusSelected();
  }

  DayPageFixture f;
};

TEST_P(DaySelectorKeys, MoveBetweenTheDaysAndChooseOne) {
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "daySelectorToday");
  // The focus widget is looked up anew for each key, because the key before may have moved the
  // focus to another row.
  for (const Qt::Key key : GetParam().keys) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
  }
  f.settle();
  if (GetParam().focus.empty()) {
    EXPECT_FALSE(f.sheet.isOpen());
  } else {
    EXPECT_TRUE(f.sheet.isOpen());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), GetParam().focus);
  }
  EXPECT_EQ(model::dateKey(f.container.read(engine::selectedDateProvider)), GetParam().day);
}

// The cases start on 2026-12-14. Down then Return gives 2026-12-15 and closes the sheet; Down
// three times stops on the other-date row and leaves the day alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, DaySelectorKeys,
    ::testing::Values(
        SelectorKeysCase{"DownChoosesTomorrow", {Qt::Key_Down, Qt::Key_Return}, "", "2026-12-15"},
        SelectorKeysCase{"UpChoosesYesterday", {Qt::Key_Up, Qt::Key_Space}, "", "2026-12-13"},
        SelectorKeysCase{
            "UpStopsAtTheFirstRow", {Qt::Key_Up, Qt::Key_Up}, "daySelectorYesterday", "2026-12-14"},
        SelectorKeysCase{"DownStopsAtTheOtherDateRow",
                         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
                         "daySelectorOtherDate",
                         "2026-12-14"},
        SelectorKeysCase{
            "EndThenUp", {Qt::Key_End, Qt::Key_Up}, "daySelectorTomorrow", "2026-12-14"},
        SelectorKeysCase{"Home", {Qt::Key_Home}, "daySelectorYesterday", "2026-12-14"}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qm::pages
