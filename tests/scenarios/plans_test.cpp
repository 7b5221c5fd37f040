#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "pages/common/integerfield.h"
#include "pages/common/listrow.h"
#include "pages/common/wheelpicker.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

// Tuesday 9 June 2026 in Shanghai is the lunar 四月廿四; Friday 12 June is 四月廿七.
class Plans : public ScenarioFixture {
 protected:
  // Types the text into a line field as the user does, replacing what it holds.
  void retype(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    type(field, text);
  }

  // The location of Shanghai in the settings, saved with the page's Save.
  void setLocation() {
    openFromMenu("menuEntry-settings");
    ASSERT_EQ(pageName(), "settingsPage");
    auto* latitude = need<pages::IntegerField>("latitudeField");
    auto* longitude = need<pages::IntegerField>("longitudeField");
    ASSERT_TRUE(latitude && longitude);
    retype(latitude->lineEdit(), QStringLiteral("31.23"));
    retype(longitude->lineEdit(), QStringLiteral("121.47"));
    click("settingsSaveButton");
    EXPECT_EQ(labelText("settingsErrorText"), "");
    press(Qt::Key_Left, Qt::AltModifier);
  }

  // A new plan through Ctrl+N and the form in the bottom sheet.
  void newPlan(const QString& text) {
    key(currentPage(), Qt::Key_N, Qt::ControlModifier);
    auto* field = need<QLineEdit>("newItemText");
    ASSERT_NE(field, nullptr);
    type(field, text);
    key(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return find("newItemPage") == nullptr; }));
  }

  // Opens the plan's editor from its row with Return.
  void openPlan(const std::string& title) {
    ASSERT_TRUE(keyOnRow("planListView", title)) << testing::PrintToString(planRows());
    ASSERT_TRUE(waitFor([this] { return pageName() == "planEditPage"; }));
  }

  // The add-trigger menu's row (0 daily, 1 weekly), then the trigger dialog over its sample.
  void addTrigger(int form) {
    click("planAddTrigger");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->objectName(), QStringLiteral("addTriggerMenu"));
    chooseListRow(form);
    ASSERT_TRUE(waitFor([this] { return find("triggerDialogContent") != nullptr; }));
  }

  // The descriptions on the editor's trigger cards.
  Rows triggerCards() const {
    Rows shown;
    for (pages::ListRow* card : currentPage()->findChildren<pages::ListRow*>()) {
      if (card->isVisible() && card->objectName().startsWith(QStringLiteral("triggerCard"))) {
        shown.push_back(card->titleLabel()->text().toStdString() + ": " +
                        card->subtitle().value_or(QString()).toStdString());
      }
    }
    return shown;
  }

  void saveAndLeaveEditor() {
    click("editorSaveButton");
    EXPECT_EQ(labelText("editorErrorText"), "");
    ASSERT_TRUE(waitFor([this] { return pageName() == "plansPage"; })) << pageName();
  }
};

TEST_F(Plans, PlansOfSeveralKindsMakeTodayAndAPreviewWhoseEditTheDayKeeps) {
  startProgram();
  setLocation();
  EXPECT_EQ(profile.preferences->getDouble("settings_location_lat"), 31.23);

  // A category, from the plans page's menu.
  openFromMenu("menuEntry-plans");
  EXPECT_EQ(pageTitle(), "My Plans");
  chooseFromMenu("plansMenuButton", "plansMenu-add_category");
  ASSERT_TRUE(waitFor([this] { return find("categoryNameField") != nullptr; }));
  type(find("categoryNameField"), QStringLiteral("Health"));
  click("editorSaveButton");
  ASSERT_TRUE(waitFor([this] { return pageName() == "plansPage"; }));

  // Its page, from the navigation menu, where the new plans go.
  openFromMenuTitled(QStringLiteral("Health"));
  EXPECT_EQ(pageTitle(), "My Plans (Health)");
  newPlan(QStringLiteral("Swim"));
  newPlan(QStringLiteral("Water the ferns"));
  newPlan(QStringLiteral("Evening walk"));
  ASSERT_TRUE(waitFor([this] { return planRows().size() == 3; }))
      << testing::PrintToString(planRows());
  EXPECT_EQ(planRows(), (Rows{"Swim", "Water the ferns", "Evening walk"}));

  // Swimming on Wednesdays and Fridays: the weekly form starts on today's weekday.
  openPlan("Swim");
  EXPECT_EQ(labelText("planNoTriggers").empty(), false);
  addTrigger(1);
  for (const char* chip : {"weeklyDayChipTues", "weeklyDayChipWed", "weeklyDayChipFri"}) {
    click(chip);
  }
  click("triggerDialogSave");
  ASSERT_EQ(openDialog(), nullptr) << labelText("triggerDialogError");
  EXPECT_EQ(triggerCards(), Rows{"weekly: every week on Wednesday and Friday"});
  saveAndLeaveEditor();

  // The ferns every three days: the daily form's interval turned with the arrow keys.
  openPlan("Water the ferns");
  addTrigger(0);
  auto* wheel = need<pages::WheelPicker>("triggerIntervalWheel");
  ASSERT_NE(wheel, nullptr);
  wheel->setFocus(Qt::TabFocusReason);
  key(wheel, Qt::Key_Down);
  key(wheel, Qt::Key_Down);
  click("triggerDialogSave");
  ASSERT_EQ(openDialog(), nullptr) << labelText("triggerDialogError");
  // Counted from today, which the From Day field took when the interval grew.
  EXPECT_EQ(triggerCards(), Rows{"daily: every 3 days (from 2026-06-09)"});
  saveAndLeaveEditor();

  // The walk every day at sunset: the start time's word form and the time-word dialog.
  openPlan("Evening walk");
  addTrigger(0);
  click("triggerDialogSave");
  click("startTimeSwitch");
  tap("startTimeField");
  ASSERT_NE(openDialog(), nullptr);
  type(need("timeWordField"), QStringLiteral("sunset"));
  answerDialog("timeWordConfirm");
  EXPECT_EQ(triggerCards(), Rows{"daily: every day"});
  EXPECT_EQ(need<pages::ListRow>("startTimeField")->subtitle(), QStringLiteral("sunset"));
  saveAndLeaveEditor();

  // A lunar date has no easy form: that plan comes in as JSON through the import page.
  chooseFromMenu("plansMenuButton", "plansMenu-import");
  ASSERT_TRUE(waitFor([this] { return find("importTextField") != nullptr; }));
  type(find("importTextField"),
       QString::fromUtf8(R"({"desc":"Visit grandma","trigger":[{"pattern":"DateRP",)"
                         R"("every":["农历4-27"]}],"tag":[],"off":false,"comment":""})"));
  click("importConfirmButton");
  ASSERT_TRUE(waitFor([this] { return pageName() == "plansPage"; })) << labelText("importError");
  ASSERT_TRUE(waitFor([this] { return planRows().size() == 4; }));
  // An imported plan comes first: it has no order key of its own.
  EXPECT_EQ(planRows(), (Rows{"Visit grandma", "Swim", "Water the ferns", "Evening walk"}));

  // Today, Tuesday, generated as My Day opens again: the ferns (their first day) and the walk
  // at Shanghai's sunset, 18:57 by the NOAA sun formulas.
  openFromMenu("menuEntry-myDay");
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(dayRows(), (Rows{"Water the ferns", "Evening walk | 18:57"}));

  // Friday, three days on with Ctrl+Page Down, previewed from the footer's link.
  for (int step = 0; step < 3; ++step) {
    key(need("dayTaskListView"), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_NE(openDialog(), nullptr) << "no question before the next day";
    answerDialog("viewDateConfirm");
  }
  EXPECT_EQ(need<QAbstractButton>("myDayDayLine")->text(), QStringLiteral("Friday, June 12"));
  EXPECT_EQ(dayRows(), Rows{});
  auto* preview = need<QAbstractButton>("listHeaderGenerate");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->text(), QStringLiteral("View planned tasks for this day"));
  click(preview);
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 4; }))
      << testing::PrintToString(dayRows());
  const Rows friday{"Visit grandma", "Swim", "Water the ferns", "Evening walk | 18:59"};
  EXPECT_EQ(dayRows(), friday);

  // The swim's preview gets a longer text on its own page.
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Swim"));
  ASSERT_TRUE(waitFor([this] { return pageName() == "pTaskDetailPage"; })) << pageName();
  EXPECT_EQ(pageTitle(), "Task Details");
  auto* content = need<QPlainTextEdit>("contentFieldText");
  ASSERT_NE(content, nullptr);
  content->setFocus(Qt::TabFocusReason);
  key(content, Qt::Key_A, Qt::ControlModifier);
  type(content, QStringLiteral("Swim 1 km"));
  click("editorSaveButton");
  ASSERT_TRUE(waitFor([this] { return pageName() == "myDayPage"; })) << pageName();
  ASSERT_TRUE(waitFor([this] { return dayRow("Swim 1 km") >= 0; }))
      << testing::PrintToString(dayRows());

  // Friday morning the program starts on that day and generates it with the edit kept.
  stopProgram();
  clock().set(model::DateTime::utc(2026, 6, 12, 1));
  startProgram();
  EXPECT_EQ(need<QAbstractButton>("myDayDayLine")->text(), QStringLiteral("Friday, June 12"));
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 4; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(dayRows(),
            (Rows{"Visit grandma", "Swim 1 km", "Water the ferns", "Evening walk | 18:59"}));
  EXPECT_EQ(find("listHeaderGenerate"), nullptr) << "the day is generated";
}

}  // namespace
}  // namespace qm::test::scenarios
