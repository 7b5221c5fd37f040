/*
 * Opens the whole-number and decimal amount sheets and works them by key presses alone. A case
 * names the function that opens the sheet, the widget that must have the focus first, the keys and
 * the amounts expected. The open functions append the chosen amount as text to a vector, so both
 * sheets share one test body. The window must be active before a sheet opens, since the keys go to
 * whatever widget the application says has the focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/progress/adjustdialogs.h"
#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

// The amount sheets in the window's bottom sheet, worked by the keyboard alone.
struct AdjustKeysCase {
  std::string name;
  // Opens the sheet; the amount picked is written as text ("3", "2.5").
  std::function<void(QtDialogPresenter&, const services::AppLocalizations&,
                     std::vector<std::string>&)>
      open;
  // Object name of the widget focused on opening. The Tab and Backtab keys of a case count from
  // there.
  std::string firstFocus;
  std::vector<Qt::Key> keys;
  // Empty when the sheet must close without reporting an amount.
  std::vector<std::string> picked;
  friend void PrintTo(const AdjustKeysCase& c, std::ostream* out) { *out << c.name; }
};

class AdjustSheetKeys : public ::testing::TestWithParam<AdjustKeysCase> {
 protected:
  // Without an active window QApplication::focusWidget() is null and no key could be sent, so the
  // fixture stops here if activation fails.
  void SetUp() override {
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  test::PageFixture fixture;
  // Declared before the presenter, which is given its address, so the window is destroyed after
  // it.
  QWidget window;
  QtDialogPresenter presenter{&window};
};

// Return and Enter confirm from a wheel, but on a focused button they press that button, so on
// Cancel they must not pick.
TEST_P(AdjustSheetKeys, EnterConfirmsUnlessAButtonHasTheFocus) {
  std::vector<std::string> picked;
  GetParam().open(presenter, fixture.texts, picked);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName().toStdString(), GetParam().firstFocus);
  for (const Qt::Key key : GetParam().keys) {
    // Asked again for every key, because Tab and Backtab move the focus and a key must land where
    // the previous one left it.
    focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }
  // Comparing the whole vector also catches an amount reported twice.
  EXPECT_EQ(picked, GetParam().picked);
  EXPECT_FALSE(presenter.bottomSheet()->isOpen());
}

void openWhole(QtDialogPresenter& presenter, const services::AppLocalizations& texts,
               std::vector<std::string>& picked) {
  // Starts at 3, so one Down in the cases must give 4.
  AdjustValueDialog::open(presenter, texts, 3,
                          [&picked](std::int64_t v) { picked.push_back(std::to_string(v)); });
}

void openDecimal(QtDialogPresenter& presenter, const services::AppLocalizations& texts,
                 std::vector<std::string>& picked) {
  // QString::number writes 2.5 as "2.5", where std::to_string would give "2.500000" and miss the
  // expected text.
  AdjustDecimalDialog::open(presenter, texts, 2.5, [&picked](double v) {
    picked.push_back(QString::number(v).toStdString());
  });
}

// Going backwards from the first wheel, one Backtab reaches Confirm and two reach Cancel. In the
// decimal sheet one Tab reaches the tenths, where Down turns 2.5 into 2.6.
INSTANTIATE_TEST_SUITE_P(
    Keys, AdjustSheetKeys,
    ::testing::Values(
        AdjustKeysCase{"WholeEnter", openWhole, "adjustValueWheel", {Qt::Key_Return}, {"3"}},
        AdjustKeysCase{"WholeTurnedThenEnter",
                       openWhole,
                       "adjustValueWheel",
                       {Qt::Key_Down, Qt::Key_Enter},
                       {"4"}},
        AdjustKeysCase{"WholeFocusedCancel",
                       openWhole,
                       "adjustValueWheel",
                       {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return},
                       {}},
        AdjustKeysCase{"WholeFocusedConfirm",
                       openWhole,
                       "adjustValueWheel",
                       {Qt::Key_Backtab, Qt::Key_Return},
                       {"3"}},
        AdjustKeysCase{
            "DecimalEnter", openDecimal, "adjustDecimalWhole", {Qt::Key_Return}, {"2.5"}},
        AdjustKeysCase{"DecimalTenthsTurnedThenEnter",
                       openDecimal,
                       "adjustDecimalWhole",
                       {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return},
                       {"2.6"}},
        AdjustKeysCase{"DecimalFocusedCancel",
                       openDecimal,
                       "adjustDecimalWhole",
                       {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return},
                       {}},
        AdjustKeysCase{"DecimalEscape", openDecimal, "adjustDecimalWhole", {Qt::Key_Escape}, {}}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace qm::pages
