/*
 * Runs the program's export and import through its settings page and checks the results as a user
 * would see them. The first scenario snapshots the lists of one profile, exports them to the
 * clipboard, restarts over an empty profile, pastes and imports the text there, and expects an
 * equal snapshot. The second makes the export too large for the clipboard and follows it to the
 * downloads folder named in a desktop configuration file, first where that folder cannot be made
 * and then where it can. Data files are written before the program starts, and one run is stopped
 * before the next begins.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/main/compositionroot.h"
#include "data/appdatabase.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/planmodel.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

// What the user sees of their data: today's tasks, the plans of the plans page and of the
// category, and the navigation menu.
struct Shown {
  Rows today;
  Rows plans;
  Rows workPlans;
  Rows menu;
  // Compares all four lists, order included, so a task or menu entry that comes back in another
  // place counts as a difference.
  friend bool operator==(const Shown&, const Shown&) = default;
  // GoogleTest prints both snapshots with this when the comparison fails.
  friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << testing::PrintToString(shown.today) << " / "
               << testing::PrintToString(shown.plans) << " / "
               << testing::PrintToString(shown.workPlans) << " / "
               << testing::PrintToString(shown.menu);
  }
};

class Exchange : public ScenarioFixture {
 protected:
  // The run over the second profile ends before the profile goes.
  ~Exchange() override { stopProgram(); }

  // Visits each page through the menu and reads its rows there. Each wait needs at least one row,
  // so call it only when today, the plans page and a category titled Work all have something to
  // show; it leaves the program on My Day.
  Shown shown() {
    Shown out;
    openFromMenu("menuEntry-myDay");
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(waitFor([this] { return !dayRows().empty(); }));
    out.today = dayRows();
    openFromMenu("menuEntry-plans");
    EXPECT_TRUE(waitFor([this] { return !planRows().empty(); }));
    out.plans = planRows();
    openFromMenuTitled(QStringLiteral("Work"));
    EXPECT_TRUE(waitFor([this] { return !planRows().empty(); }));
    out.workPlans = planRows();
    out.menu = menuTitles();
    openFromMenu("menuEntry-myDay");
    return out;
  }

  // Ctrl+V in the field, with the profile's clipboard text on the desktop's clipboard.
  void paste(Profile& from, QWidget* field) {
    // A failed ASSERT leaves only this helper and the calling test goes on, which is why the
    // caller checks the field's text afterwards.
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(from.clipboard->text().has_value());
    // The profile's clipboard is separate from Qt's, and Ctrl+V in a text field reads Qt's.
    QGuiApplication::clipboard()->setText(QString::fromStdString(*from.clipboard->text()));
    field->setFocus(Qt::TabFocusReason);
    key(field, Qt::Key_V, Qt::ControlModifier);
  }

  // Another machine's, or another user's: a new data file and new preferences.
  Profile fresh;
};

TEST_F(Exchange, EverythingExportedAndImportedIntoAFreshProfileShowsTheSameLists) {
  writeDataFile(profile, [](data::AppDatabase& file) {
    model::PlanCatg work = model::PlanCatg::empty();
    work.name = "Work";
    // The returned key ties the two work plans below to this category; Stretch is added without
    // one.
    const model::UuidBytes category = data::PlanCategoriesDao(file).insertCategory(work);
    data::PlanInfosDao plans(file);
    const auto add = [&plans](const char* definition, std::int64_t seq,
                              std::optional<model::UuidBytes> in) {
      model::Plan plan =
          model::Plan::create(model::PlanModel::fromJson(model::Json::parse(definition)));
      plan.seq = seq;
      plan.category = in;
      plans.insertPlan(plan);
    };
    add(R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"at":"08:30",)"
        R"("tag":["body"],"off":false,"comment":""})",
        1000, std::nullopt);
    add(R"({"desc":"Stand-up","trigger":[{"pattern":"DateRP","every":["Tues"]}],"at":"10:00",)"
        R"("tag":[],"off":false,"comment":""})",
        2000, category);
    add(R"({"desc":"Expense report","trigger":[{"pattern":"DateRP","every":["Fri"]}],)"
        R"("tag":[],"off":false,"comment":""})",
        3000, category);
  });
  startProgram();
  // The scenario's day is a Tuesday, so the daily plan and the Tuesday plan each give a task and
  // the Friday plan gives none.
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }))
      << testing::PrintToString(dayRows());
  // One more task of the day's own.
  tap("addTaskBar");
  type(need<QLineEdit>("newItemText"), QStringLiteral("Call the bank"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 3; }));
  const Shown before = shown();
  // The added task stands before the first open one. Expense report is absent today but still
  // listed under its category below.
  EXPECT_EQ(before.today, (Rows{"Call the bank", "Stretch | 08:30", "Stand-up | 10:00"}));
  EXPECT_EQ(before.workPlans, (Rows{"Stand-up", "Expense report"}));
  EXPECT_EQ(before.menu, (Rows{"My Day", "My Task", "Progress Tracking", "My Plans", "Work",
                               "Search", "Settings"}));

  openFromMenu("menuEntry-settings");
  click("fullExportButton");
  ASSERT_TRUE(waitFor([this] { return profile.clipboard->text().has_value(); }));
  EXPECT_EQ(snackbar(), std::optional<std::string>("Copied to clipboard"));
  stopProgram();

  // Another profile: a new data file and new preferences, the same day.
  startProgram(fresh);
  // Starting from no rows proves that whatever the final comparison finds came in with the import.
  EXPECT_EQ(dayRows(), Rows{});
  openFromMenu("menuEntry-settings");
  click("fullImportButton");
  ASSERT_TRUE(waitFor([this] { return find("importTextField") != nullptr; }));
  EXPECT_EQ(pageTitle(), "Import");
  paste(profile, find("importTextField"));
  EXPECT_FALSE(need<QPlainTextEdit>("importTextField")->toPlainText().isEmpty());
  click("importConfirmButton");
  // Coming back to the settings page is the sign that the import went through; otherwise the
  // failure prints the page and its error label.
  ASSERT_TRUE(waitFor([this] { return pageName() == "settingsPage"; }))
      << pageName() << " " << labelText("importError");
  press(Qt::Key_Left, Qt::AltModifier);

  EXPECT_EQ(shown(), before);
}

// XDG_CONFIG_HOME with a user-dirs file naming the downloads folder, for one case; the
// environment is put back after it.
class UserDirs {
 public:
  explicit UserDirs(const std::filesystem::path& config) : m_config(config) {
    if (const char* before = std::getenv("XDG_CONFIG_HOME")) {
      // Copied at once, since the pointer from getenv may not survive the setenv below.
      m_before = before;
    }
    // The folder must exist before nameDownloads can create its file in it.
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  ~UserDirs() {
    // A variable that was not set before is removed again, not left as an empty string.
    if (m_before) {
      ::setenv("XDG_CONFIG_HOME", m_before->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  // A copy would put the environment back a second time, when it goes.
  UserDirs(const UserDirs&) = delete;
  UserDirs& operator=(const UserDirs&) = delete;

  // Each call replaces the whole file, and the temporary stream closes it by the end of the
  // statement, so the next export finds it complete.
  void nameDownloads(const std::filesystem::path& folder) const {
    std::ofstream(m_config / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"" << folder.string() << "\"\n";
  }

 private:
  std::filesystem::path m_config;
  std::optional<std::string> m_before;
};

TEST_F(Exchange, AnExportTooLargeForTheClipboardGoesToTheDownloadsFolderTheDesktopNames) {
  const UserDirs dirs(profile.folder.path() / "config");
  profile.downloadsFolder = &app::desktopDownloadsFolder;
  // A long plan comment takes the export past the clipboard's limit.
  writeDataFile(profile, [](data::AppDatabase& file) {
    model::PlanModel definition = model::PlanModel::fromJson(model::Json::parse(
        R"({"desc":"Read","trigger":[{"pattern":"DateRP","every":"day"}],"tag":[],"off":false,"comment":""})"));
    definition.comment = std::string(110000, 'c');
    data::PlanInfosDao(file).insertPlan(model::Plan::create(definition));
  });
  startProgram();
  openFromMenu("menuEntry-settings");

  // A file stands where the named folder would go: the export says which folder and why.
  std::ofstream(profile.folder.path() / "blocked") << "x";
  // A folder cannot be created beneath a regular file, so this fails whatever rights the test runs
  // with.
  const std::filesystem::path blocked = profile.folder.path() / "blocked" / "Downloads";
  dirs.nameDownloads(blocked);
  takeSnackbars();
  click("fullExportButton");
  ASSERT_TRUE(waitFor([this] { return snackbar().has_value(); }));
  EXPECT_EQ(snackbar(), "Error: Cannot save the export file in the folder " + blocked.string() +
                            ": a file of that name is in the way");

  // The user names another folder, not made yet: the next export creates it and goes there.
  const std::filesystem::path downloads = profile.folder.path() / "home" / "Fetched";
  // The program keeps running while the file changes, so the export must look the folder up each
  // time.
  dirs.nameDownloads(downloads);
  letTimePass(5000);
  // With the error message gone, the next wait can only be met by the second export's message.
  ASSERT_FALSE(snackbar().has_value());
  click("fullExportButton");
  ASSERT_TRUE(waitFor([this] { return snackbar().has_value(); }));
  ASSERT_TRUE(std::filesystem::is_directory(downloads));
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(downloads)) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("quillmor_export_")) << files[0];
  EXPECT_EQ(snackbar(), "Export saved to file\nFile: " + files[0].string());
  std::ifstream in(files[0]);
  // Parsing throws on broken or cut-off JSON, which fails the test.
  const model::Json document = model::Json::parse(in);
  EXPECT_EQ(document.size(), 7u);
  // Neither the failed export nor the saved one put text on the clipboard.
  EXPECT_FALSE(profile.clipboard->text().has_value());
}

}  // namespace
}  // namespace qm::test::scenarios
