// Digits typed on a focused wheel choose the item of that number, as in a spin box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/common/pickerdialogs.h"
#include "pages/common/wheelpicker.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/support/manualclock.h"

namespace qm::pages {
namespace {

using Scripted = ScriptedDialogPresenter::Scripted;

// Pads each number to two digits, so the item at index 7 reads "07" and an item's index equals its
// number. The cases use 24 items for hours and 60 for minutes.
QStringList clockTexts(int count) {
  QStringList texts;
  for (int i = 0; i < count; ++i) {
    texts << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  }
  return texts;
}

struct DigitCase {
  std::string name;
  QStringList texts;
  // An index into texts, not a number to look for: 0 in kWeeks is "1 week".
  int start;
  // Digits are typed; "~" waits longer than a second, "v" presses Down.
  std::string keys;
  // Compared as text rather than as an index, because two items may carry the same number, as "3月"
  // and "3" do.
  std::string shown;
  friend void PrintTo(const DigitCase& value, std::ostream* out) { *out << value.name; }
};

class WheelDigitsTest : public ::testing::TestWithParam<DigitCase> {};

TEST_P(WheelDigitsTest, ChooseTheItemOfTheTypedNumber) {
  const DigitCase& c = GetParam();
  test::widgetApplication();
  test::ScopedManualClock clock(1'000'000'000);
  std::vector<int> changes;
  WheelPicker wheel(c.texts, c.start, 80, [&](int index) { changes.push_back(index); });
  wheel.show();
  for (const char key : c.keys) {
    if (key == '~') {
      // Each digit already moves the clock on by 300 ms, so in "1~5" the 5 comes 1301 ms after the
      // 1, while the digits of "45" are 300 ms apart. The manual clock makes these gaps exact
      // however slowly the test runs.
      clock.clock().advanceMillis(1001);
    } else if (key == 'v') {
      QTest::keyClick(&wheel, Qt::Key_Down);
    } else {
      QTest::keyClick(&wheel, key);
      clock.clock().advanceMillis(300);
    }
  }
  EXPECT_EQ(wheel.texts().value(wheel.currentIndex()).toStdString(), c.shown);
  // Both sides must agree. A wheel that ends away from its start must have reported that index
  // last, and one still at its start must not have. The kModes case checks the second half, since
  // it stays at index 1.
  const bool moved = wheel.currentIndex() != c.start;
  EXPECT_EQ(!changes.empty() && changes.back() == wheel.currentIndex(), moved)
      << "the owner hears of every turn the digits make";
}

const QStringList kWeeks{QStringLiteral("1 week"), QStringLiteral("2 weeks"),
                         QStringLiteral("3 weeks"), QStringLiteral("30 weeks")};
// The plain "3" at index 5 must win although "3月" at index 2 comes first and also starts with the
// digit.
const QStringList kMonthsThenIntervals{QStringLiteral("1月"), QStringLiteral("2月"),
                                       QStringLiteral("3月"), QStringLiteral("1"),
                                       QStringLiteral("2"),   QStringLiteral("3")};
const QStringList kModes{QStringLiteral("on"), QStringLiteral("last"), QStringLiteral("Date")};

// The wheel turns on each digit, which explains the less obvious results. "35" on 24 hours goes to
// "03" with the 3 and stays there, as no item is 35. "123" goes through "01" and "12", then the 3
// begins a new number. "1v2" goes to "01", Down moves to "02", and the 2 stands alone; a number
// that ran on would give "12".
INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelDigitsTest,
    ::testing::Values(
        DigitCase{"TwoDigitsOnTheClock", clockTexts(24), 8, "09", "09"},
        DigitCase{"OneDigitFindsItsPaddedItem", clockTexts(24), 8, "7", "07"},
        DigitCase{"TwoQuickDigitsMakeOneNumber", clockTexts(60), 2, "45", "45"},
        DigitCase{"ANumberBeyondTheWheelChangesNothing", clockTexts(24), 8, "35", "03"},
        DigitCase{"APauseStartsANewNumber", clockTexts(24), 8, "1~5", "05"},
        DigitCase{"AThirdDigitStartsANewNumber", clockTexts(24), 8, "123", "03"},
        DigitCase{"AnotherKeyEndsTheNumber", clockTexts(24), 0, "1v2", "02"},
        DigitCase{"ATextThatStartsWithTheNumber", kWeeks, 0, "3", "3 weeks"},
        DigitCase{"NotATextThatStartsWithALongerNumber", kWeeks, 0, "30", "30 weeks"},
        DigitCase{"TheNumberAloneBeforeAWordAfterIt", kMonthsThenIntervals, 0, "3", "3"},
        DigitCase{"NoItemShowsANumber", kModes, 1, "1", "last"}),
    [](const auto& param) { return param.param.name; });

TEST(ClockPickerDigitsTest, TypingNineThirtyGivesNineThirty) {
  test::PageFixture fixture;
  test::ScopedManualClock clock(1'000'000'000);
  std::optional<std::pair<int, int>> picked;
  showClockPicker(fixture.dialogs, fixture.texts, 8, 2, [&](int hour, int minute) {
    picked = {hour, minute};
  });
  QWidget* content = fixture.dialogs.last().content;
  ASSERT_NE(content, nullptr);
  // The keys below go to the application's focus widget, so the picker must be shown and active
  // before a wheel can take the focus.
  content->show();
  content->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(content));
  test::child<WheelPicker>(content, "clockPickerHours")->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("09"));
  // Tab must lead from the hours straight to the minutes, and the 3 typed there must not join the
  // 09 typed before it. The clock is not advanced here, so no pause separates the two numbers.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("clockPickerMinutes"));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
  fixture.dialogs.answerOpen(Scripted::button("confirm"));
  EXPECT_EQ(picked, std::make_optional(std::pair{9, 30}));
}

}  // namespace
}  // namespace qm::pages
