/*
 * Sends real key presses to the duration sheet and checks where the focus goes and which duration
 * is handed back. The fixture opens the sheet over a page with a focusable button; press() feeds
 * keys to whatever has the focus, and the picked durations collect in a vector through the sheet's
 * callback. The window must be active before the sheet opens, since without that no widget has the
 * keyboard focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pages/common/durationpicker.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/wheelpicker.h"
#include "tests/pages/common/pagefixture.h"

namespace qm::pages {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The keys go wherever the focus is, as a user's keyboard sends them.
void press(const std::vector<Qt::Key>& keys) {
  // The focus is looked up again for each key because the key before may have moved it. A failed
  // ASSERT leaves only this function, not the calling test.
  for (const Qt::Key key : keys) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }
}

std::string focusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : "<none>";
}

// The duration sheet in the window's bottom sheet, opened at 1h10m5s.
class DurationSheetKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(800, 600);
    // Something on the page under the sheet that Tab must not reach.
    auto* page = new QPushButton(QStringLiteral("page"), &window);
    page->setObjectName(QStringLiteral("pageButton"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives the page the focus before the sheet opens, so that a test can check that it returns
    // here.
    page->setFocus();
    DurationPickerDialog::open(presenter, fixture.texts, hours(1) + minutes(10) + seconds(5),
                               [this](model::Duration d) { picked.push_back(d); });
  }
  bool sheetOpen() const { return presenter.bottomSheet() && presenter.bottomSheet()->isOpen(); }

  test::PageFixture fixture;
  QWidget window;
  // Holds a pointer to the window, so it is declared after it and destroyed before it.
  QtDialogPresenter presenter{&window};
  std::vector<model::Duration> picked;
};

struct DurationKeysCase {
  std::string name;
  std::vector<Qt::Key> keys;
  // Empty when the sheet is expected to close without storing anything.
  std::vector<model::Duration> picked;
  friend void PrintTo(const DurationKeysCase& c, std::ostream* out) { *out << c.name; }
};

class DurationSheetKeySequences : public DurationSheetKeys,
                                  public ::testing::WithParamInterface<DurationKeysCase> {};

TEST_P(DurationSheetKeySequences, StoreWhatTheFocusedControlMeans) {
  EXPECT_EQ(focusName(), "durationHours") << "the keyboard starts on the wheels";
  press(GetParam().keys);
  EXPECT_EQ(picked, GetParam().picked);
  EXPECT_FALSE(sheetOpen());
}

// Must match the duration that SetUp() opens the sheet with.
const model::Duration kOpened = hours(1) + minutes(10) + seconds(5);

// In the quick button case four Tabs lead from the hours to the 15 button, whose Return sets the
// minutes and leaves the sheet open. Five Backtabs then pass the hours and reach the confirm
// button, and 1:10:05 has become 1:15:05.
INSTANTIATE_TEST_SUITE_P(
    Keys, DurationSheetKeySequences,
    ::testing::Values(
        DurationKeysCase{"EnterConfirms", {Qt::Key_Return}, {kOpened}},
        DurationKeysCase{"KeypadEnterConfirms", {Qt::Key_Enter}, {kOpened}},
        DurationKeysCase{
            "ATurnedWheelThenEnter", {Qt::Key_Down, Qt::Key_Return}, {kOpened + hours(1)}},
        DurationKeysCase{
            "EnterOnAFocusedCancelCancels", {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return}, {}},
        DurationKeysCase{"EnterOnAFocusedConfirm", {Qt::Key_Backtab, Qt::Key_Return}, {kOpened}},
        DurationKeysCase{
            "EnterOnAQuickButtonPressesIt",
            {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab,
             Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Return},
            {hours(1) + minutes(15) + seconds(5)}},
        DurationKeysCase{"EscapeCancels", {Qt::Key_Escape}, {}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(DurationSheetKeys, AfterAQuickButtonTabGoesRoundThePanelInItsVisualOrder) {
  press({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab});
  ASSERT_EQ(focusName(), "durationQuick15");
  press({Qt::Key_Space});
  ASSERT_TRUE(sheetOpen()) << "a quick button sets the minutes and keeps the sheet";
  std::vector<std::string> stops;
  // Nine Tabs visit all nine controls and end on the starting one, so a stop on the page's button
  // would show up in the list.
  for (int i = 0; i < 9; ++i) {
    press({Qt::Key_Tab});
    stops.push_back(focusName());
  }
  EXPECT_EQ(stops,
            (std::vector<std::string>{"durationQuick30", "durationQuick45", "durationPickerCancel",
                                      "durationPickerConfirm", "durationHours", "durationMinutes",
                                      "durationSeconds", "durationQuick0", "durationQuick15"}));
  press({Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab});
  EXPECT_EQ(focusName(), "durationHours");
  press({Qt::Key_Return});
  EXPECT_EQ(picked, (std::vector<model::Duration>{hours(1) + minutes(15) + seconds(5)}));
  EXPECT_EQ(focusName(), "pageButton") << "the focus goes back where it was";
}

}  // namespace
}  // namespace qm::pages
