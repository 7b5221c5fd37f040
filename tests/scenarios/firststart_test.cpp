#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/eventsindaydao.h"
#include "data/planinfosdao.h"
#include "model/datefunctions.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

class FirstStart : public ScenarioFixture {};

TEST_F(FirstStart, TheWindowOpensCentredOnMyDayAndStoresTheDetectedZone) {
  startProgram();
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Quillmor"));
  EXPECT_EQ(window().size(), QSize(1150, 750));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Placed by its own size: the frame the window system adds comes later.
  EXPECT_EQ(window().pos(), QPoint(screen.x() + (screen.width() - 1150) / 2,
                                   screen.y() + (screen.height() - 750) / 2));

  // The zone the system named is the settings' zone from now on, on disk once the frame is out.
  EXPECT_EQ(profile.preferences->getString("settings_timezone"), std::string(kSystemZone));
  EXPECT_FALSE(profile.preferences->holdingWrites());
  EXPECT_TRUE(std::filesystem::exists(profile.folder.file("quillmor.db")));

  // My Day, on today in that zone: 09:00 in Shanghai on Tuesday 9 June. Without plans nothing
  // is generated, and the footer says how to add one instead of offering to generate.
  EXPECT_EQ(program().router().location(), "/");
  EXPECT_EQ(labelText("myDayTitle"), "My Day");
  EXPECT_EQ(need<QAbstractButton>("myDayDayLine")->text(), QStringLiteral("Tuesday, June 9"));
  EXPECT_EQ(dayRows(), Rows{});
  EXPECT_EQ(find<QAbstractButton>("listHeaderGenerate"), nullptr);
  EXPECT_EQ(labelText("listHeaderNoTasks"),
            "No plans yet: add one in My Plans with the + button or Ctrl+N");
}

TEST_F(FirstStart, TodayIsGeneratedFromTheDataFilesPlansOnceAndShownOnMyDay) {
  // A data file brought along from another machine; the preferences are new.
  writeDataFile(profile, [](data::AppDatabase& file) {
    data::PlanInfosDao plans(file);
    std::int64_t seq = 1000;
    for (const char* definition : {
             R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"at":"08:30",)"
             R"("tag":[],"off":false,"comment":""})",
             R"({"desc":"Team sync","trigger":[{"pattern":"DateRP","every":["Tues"]}],)"
             R"("tag":[],"off":false,"comment":""})",
             R"({"desc":"Weekly review","trigger":[{"pattern":"DateRP","every":["Mon"]}],)"
             R"("tag":[],"off":false,"comment":""})",
         }) {
      model::Plan plan =
          model::Plan::create(model::PlanModel::fromJson(model::Json::parse(definition)));
      plan.seq = seq += 1000;
      plans.insertPlan(plan);
    }
  });
  startProgram();
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }))
      << testing::PrintToString(dayRows());
  // An untimed task starts when the one before it does.
  EXPECT_EQ(dayRows(), (Rows{"Stretch | 08:30", "Team sync | 08:30"}));
  EXPECT_EQ(find("listHeaderGeneration"), nullptr) << "the day is generated";
  const auto today = data::EventsInDayDao(database()).findByDate(model::nowInZone(kSystemZone));
  ASSERT_TRUE(today.has_value());
  EXPECT_TRUE(today->planIsUpdated);

  // A task added through the bar goes before the first open task; Return in the form adds it.
  QWidget* bar = need("addTaskBar");
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
  pump();
  auto* field = need<QLineEdit>("newItemText");
  ASSERT_NE(field, nullptr);
  type(field, QStringLiteral("Water the plants"));
  key(field, Qt::Key_Return);
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 3; }));
  EXPECT_EQ(dayRows(), (Rows{"Water the plants", "Stretch | 08:30", "Team sync | 08:30"}));
  EXPECT_EQ(find("newItemPage"), nullptr) << "the form closes after the add";

  // A second start the same day generates nothing more.
  stopProgram();
  startProgram();
  ASSERT_TRUE(waitFor([this] { return !dayRows().empty(); }));
  EXPECT_EQ(dayRows(), (Rows{"Water the plants", "Stretch | 08:30", "Team sync | 08:30"}));
}

}  // namespace
}  // namespace qm::test::scenarios
