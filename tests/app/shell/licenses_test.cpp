/*
 * Checks the licences part of the program from its data to its pages. The table tests read a
 * manifest into records, filter and sort them, and build their subtitles without any window. The
 * page tests put a small table of their own behind the licences route, then move between the
 * settings, the list and one package's licence by mouse and keyboard. The page is made when the
 * shell is attached, so a test that needs another table changes it before that call.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/licensespage.h"
#include "app/shell/packagetable.h"
#include "pages/common/cardcolors.h"
#include "pages/common/colorscheme.h"
#include "pages/common/routepaths.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "tests/app/shell/shellfixture.h"
#include "tests/pages/common/ringroom.h"

namespace qm::app {
namespace {

// Leaves the other fields at their defaults, so a comparison with such a record also shows that
// nothing else was filled in.
PackageRecord package(std::string name, bool isSdk = false) {
  PackageRecord record;
  record.name = std::move(name);
  record.isSdk = isSdk;
  return record;
}

std::vector<std::string> names(const std::vector<PackageRecord>& records) {
  std::vector<std::string> out;
  for (const PackageRecord& r : records) {
    out.push_back(r.name);
  }
  return out;
}

TEST(PackageTableTest, TheListLeavesOutTheToolkitsKitAndSortsByNameIgnoringAsciiCase) {
  // Names are compared character by character, not by number: "b10" comes before "B2" because '1'
  // is less than '2'. "Apache" precedes "apple" because their third letters are 'a' and 'p'.
  const std::vector<PackageRecord> table{
      package("zlib"),   package("Qt Core", true),   package("Qt"),    package("_under"),
      package("Apache"), package("apple"),           package("Äpfel"), package("B2"),
      package("b10"),    package("Qt Widgets", true)};
  // "_" (0x5F) comes before the letters once they are lower case; "Ä" is not an ASCII letter
  // and its UTF-8 bytes come after every ASCII one.
  EXPECT_EQ(
      names(listedPackages(table)),
      (std::vector<std::string>{"_under", "Apache", "apple", "b10", "B2", "Qt", "zlib", "Äpfel"}));
}

TEST(PackageTableTest, TheSubtitleJoinsTheVersionAndTheIdentifiers) {
  struct Case {
    std::optional<std::string> version;
    std::vector<std::string> ids;
    std::string subtitle;
  };
  const Case cases[] = {
      {"3.40.1", {}, "3.40.1"},
      {"6.4.2", {"LGPL-3.0-only"}, "6.4.2 · LGPL-3.0-only"},
      {"1.0", {"MIT", "Apache-2.0"}, "1.0 · MIT · Apache-2.0"},
      {std::nullopt, {"MIT", "OFL-1.1"}, "MIT · OFL-1.1"},
      {std::nullopt, {}, ""},
  };
  // The separator stands between parts that exist: without a version the line starts with the
  // first identifier, and with neither it is empty.
  for (const Case& c : cases) {
    PackageRecord record = package("p");
    record.version = c.version;
    record.spdxIdentifiers = c.ids;
    EXPECT_EQ(packageSubtitle(record), c.subtitle);
  }
}

TEST(PackageTableTest, AManifestReadsIntoRecordsWithTheirLicenceTexts) {
  const QByteArray manifest = R"({"packages": [
    {"name": "one", "description": "First", "authors": ["A", "B"], "isMarkdown": true,
     "isSdk": false, "dependencies": ["two"], "devDependencies": ["test"],
     "homepage": "https://one.example/", "repository": "https://one.example/git",
     "version": "1.2", "licenseFile": "one.txt", "spdxIdentifiers": ["MIT"]},
    {"name": "two", "isSdk": true, "licenseFile": "missing.txt"},
    {"name": "three", "licenseFile": "empty.txt"}
  ]})";
  const std::map<QString, QByteArray> files{{QStringLiteral("one.txt"), "Permission is granted"},
                                            {QStringLiteral("empty.txt"), ""}};
  // Stands in for the reading of licence files; a name that is not in the map gives no value, as a
  // missing file would.
  const auto read = [&](const QString& name) -> std::optional<QByteArray> {
    const auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional<QByteArray>(it->second);
  };
  const std::vector<PackageRecord> table = parsePackageTable(manifest, read);
  ASSERT_EQ(table.size(), 3u);
  PackageRecord one = package("one");
  one.description = "First";
  one.authors = {"A", "B"};
  one.isMarkdown = true;
  one.dependencies = {"two"};
  one.devDependencies = {"test"};
  one.homepage = "https://one.example/";
  one.repository = "https://one.example/git";
  one.version = "1.2";
  one.license = "Permission is granted";
  one.spdxIdentifiers = {"MIT"};
  EXPECT_EQ(table[0], one);
  // The licence file of "two" cannot be found and that of "three" is empty. Neither stops the
  // parse, and both records equal one that was given no licence text.
  EXPECT_EQ(table[1], package("two", true));
  EXPECT_EQ(table[2], package("three"));
}

TEST(PackageTableTest, AManifestThatCannotBeReadSaysWhy) {
  // The reader finds nothing, but that is not what fails here: the three manifests are no JSON,
  // JSON without "packages", and a package without a name.
  const auto none = [](const QString&) { return std::optional<QByteArray>(); };
  for (const char* manifest :
       {"not json", R"({"items": []})", R"({"packages": [{"version": "1"}]})"}) {
    EXPECT_THROW(parsePackageTable(manifest, none), std::runtime_error) << manifest;
  }
}

TEST(PackageTableTest, TheProgramCarriesEveryPackageItShipsWithItsLicence) {
  const std::map<std::string, std::vector<std::string>> expected{
      {"Qt", {"LGPL-3.0-only"}},
      {"SQLite", {}},
      {"qtkeychain", {"BSD-2-Clause"}},
      {"nlohmann JSON", {"MIT"}},
      {"date", {"MIT"}},
      {"cpp-httplib", {"MIT"}},
      {"Noto Sans CJK", {"OFL-1.1"}},
      {"Material Design Icons", {"Apache-2.0"}},
  };
  // Keyed by name, so the order of the list plays no part in the comparison, and two records of
  // one name would count as one.
  std::map<std::string, std::vector<std::string>> listed;
  for (const PackageRecord& record : listedPackages(packageTable())) {
    listed[record.name] = record.spdxIdentifiers;
    ASSERT_TRUE(record.license.has_value()) << record.name;
    // More than 100 bytes rules out a text that is present but holds little more than a title.
    EXPECT_GT(record.license->size(), 100u) << record.name;
    // The build put in the versions it found.
    ASSERT_TRUE(record.version.has_value()) << record.name;
    // An '@' left in the version would point to a placeholder that was not replaced.
    EXPECT_EQ(record.version->find('@'), std::string::npos) << record.name;
  }
  EXPECT_EQ(listed, expected);
}

class LicensesPageTest : public ::testing::Test {
 protected:
  // Leaves the router two entries deep, with the settings below and the list on top, and makes no
  // page yet. The route's callback reads the table through this, so what counts is the table's
  // content when the page is made.
  LicensesPageTest() {
    PackageRecord qt = package("Qt");
    qt.version = "6.4.2";
    qt.spdxIdentifiers = {"LGPL-3.0-only"};
    qt.homepage = "https://qt.example/";
    qt.description = "The toolkit <b>&</b>";
    qt.license = "GNU LESSER GENERAL PUBLIC LICENSE\nVersion 3";
    PackageRecord sqlite = package("SQLite");
    sqlite.version = "3.40.1";
    sqlite.license = "Public domain";
    // One of the four is part of the toolkit's kit, so the list shows three. Sorted, they are
    // cpp-httplib, Qt and SQLite at rows 0, 1 and 2, which is not the order given here.
    table = {qt, package("Qt Core", true), sqlite, package("cpp-httplib")};
    shell.routes.add(std::string(pages::routes::kLicenseName), std::string(pages::routes::kLicense),
                     [this](pages::RouteContext& context, const pages::RouteMatch&) {
                       return new LicensesPage(context, table);
                     });
    shell.router.go("/settings");
    shell.router.push(std::string(pages::routes::kLicense));
  }
  // Null when another kind of page is on top, which the tests use to tell the list from a licence.
  LicensesPage* page() const { return qobject_cast<LicensesPage*>(shell.currentPage()); }
  QString titleOf(QWidget* widget) const {
    auto* title = widget->findChild<QLabel*>(QStringLiteral("pageTitle"));
    return title ? title->text() : QString();
  }

  // Declared before the shell and so destroyed after it: the route's callback in the shell reads
  // this table.
  std::vector<PackageRecord> table;
  test::ShellFixture shell;
};

TEST_F(LicensesPageTest, ListsTheSortedPackagesWithTheirSubtitles) {
  for (const auto& [locale, title] :
       {std::pair{"en", "Open Source Licenses"}, std::pair{"zh", "开源许可证"}}) {
    // There are no pages until the shell is attached. The first round attaches it in English, and
    // the second switches the language of the same window, after which the page is looked up
    // again.
    if (shell.window.pages()) {
      shell.window.setLocalizations(services::lookupAppLocalizations(locale));
    } else {
      shell.attach(locale);
    }
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(titleOf(page()), QString::fromUtf8(title));
  }
  PackageListModel* model = page()->model();
  // Checks the model's own consistency, such as its parents and row counts, and ends the program
  // on the first violation.
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model->rowCount(), 3);
  const auto row = [&](int r, int role) { return model->data(model->index(r), role).toString(); };
  EXPECT_EQ(row(0, Qt::DisplayRole), QStringLiteral("cpp-httplib"));
  EXPECT_EQ(row(1, Qt::DisplayRole), QStringLiteral("Qt"));
  EXPECT_EQ(row(1, PackageListModel::SubtitleRole), QString::fromUtf8("6.4.2 · LGPL-3.0-only"));
  EXPECT_EQ(row(2, Qt::DisplayRole), QStringLiteral("SQLite"));
  EXPECT_EQ(row(2, PackageListModel::SubtitleRole), QStringLiteral("3.40.1"));
}

TEST_F(LicensesPageTest, AClickOrEnterPushesTheLicenceAndBackReturnsToTheList) {
  shell.attach();
  shell.window.show();
  QListView* list = page()->list();
  QCoreApplication::processEvents();
  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // list itself. Row 1 is Qt after sorting.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(page()->model()->index(1)).center());
  ASSERT_EQ(shell.router.entries().size(), 3u);
  // A page over the list's location, which stays the current one.
  EXPECT_EQ(shell.router.location(), "/settings/license");
  auto* detail = qobject_cast<LicenseDetailPage*>(shell.currentPage());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(titleOf(detail), QStringLiteral("Qt"));

  shell.router.pop();
  ASSERT_NE(page(), nullptr);
  // Row 2 is SQLite, a different package from the clicked one, so a licence page left from the
  // first half could not pass for this one.
  page()->list()->setCurrentIndex(page()->model()->index(2));
  QTest::keyClick(page()->list(), Qt::Key_Return);
  detail = qobject_cast<LicenseDetailPage*>(shell.currentPage());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(titleOf(detail), QStringLiteral("SQLite"));
}

TEST_F(LicensesPageTest, EscapeLeavesTheLicenceAndThenTheList) {
  shell.attach();
  shell.window.show();
  QCoreApplication::processEvents();
  // The list must have taken the keyboard by itself, as the keys below go to whichever widget has
  // the focus.
  ASSERT_EQ(QApplication::focusWidget(), page()->list());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_NE(qobject_cast<LicenseDetailPage*>(shell.currentPage()), nullptr);
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "licenseDetailText");

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_NE(page(), nullptr) << "back on the list";
  // The first Escape removes just the licence, leaving the settings and the list; the second
  // removes the list.
  EXPECT_EQ(shell.router.entries().size(), 2u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(shell.router.location(), "/settings");
  EXPECT_EQ(shell.router.entries().size(), 1u);
}

TEST_F(LicensesPageTest, TheRingOfTheFirstAndTheLastRowIsWholeAndClearOfTheHeaderAndTheEdges) {
  // More than a window holds, so that the last row is at the window's bottom edge.
  table.clear();
  // Counting from 100 gives each name three digits, so sorting by name keeps the numeric order
  // from 100 to 139.
  for (int i = 0; i < 40; ++i) {
    PackageRecord record = package("package " + std::to_string(100 + i));
    record.version = "1.0";
    table.push_back(record);
  }
  shell.attach();
  shell.window.show();
  QCoreApplication::processEvents();
  QListView* list = page()->list();
  ASSERT_EQ(QApplication::focusWidget(), list);
  const pages::Argb primary = pages::activeColorScheme().primary;
  // End goes first, so that Home then has to bring the list back from its bottom edge.
  for (const int key : {Qt::Key_End, Qt::Key_Home}) {
    SCOPED_TRACE(key == Qt::Key_Home ? "first row" : "last row");
    QTest::keyClick(list, static_cast<Qt::Key>(key));
    QCoreApplication::processEvents();
    const test::RingRoom room = test::ringRoom(*list, list->currentIndex(), primary);
    EXPECT_TRUE(test::hasRoomOnEverySide(room, pages::ui::kGap4));
    // The ring has to stand out from the colour just outside it, so the contrast is taken against
    // that colour.
    EXPECT_GE(pages::contrastRatio(primary, room.outside), pages::kNonTextContrast);
  }
}

// However the program got to the list, its header offers the way back, never the menu: pushed
// over the settings it returns there, and when the program started on it, it goes to them.
TEST_F(LicensesPageTest, TheHeaderGoesBackToTheSettingsEvenWhenTheListStartedTheStack) {
  shell.attach();
  shell.window.show();
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "started on the list" : "pushed over the settings");
    // Brings the list up again at the start of each round. go replaces the stack and leaves one
    // entry, while push adds a second over the settings. The very first round finds the list
    // already pushed by the fixture, and pushing again would make three entries.
    const auto reach = [&] {
      if (started) {
        shell.router.go(std::string(pages::routes::kLicense));
      } else if (shell.router.location() != pages::routes::kLicense) {
        shell.router.push(std::string(pages::routes::kLicense));
      }
      QCoreApplication::processEvents();
    };
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
      SCOPED_TRACE(key == Qt::Key_Escape ? "Escape on the list" : "Space on the arrow");
      reach();
      ASSERT_NE(page(), nullptr);
      EXPECT_EQ(shell.router.entries().size(), started ? 1u : 2u);
      EXPECT_EQ(page()->findChild<QToolButton*>(QStringLiteral("pageMenuButton")), nullptr);
      auto* back = page()->findChild<QToolButton*>(QStringLiteral("pageBackButton"));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->text(), pages::iconGlyph(pages::Icon::arrowBack));
      // Space presses whatever has the focus, so the arrow needs it first; Escape is sent to the
      // widget that got the focus when the page opened.
      if (key == Qt::Key_Space) {
        back->setFocus(Qt::TabFocusReason);
      }
      QTest::keyClick(QApplication::focusWidget(), key);
      // Both ways end with the settings as the single entry. For the pushed list that is one entry
      // fewer, while for the list that started the stack its entry is replaced.
      EXPECT_EQ(shell.router.location(), "/settings");
      EXPECT_EQ(shell.router.entries().size(), 1u);
    }
  }
}

TEST_F(LicensesPageTest, TheDetailShowsWhatThePackageHasAndTheLicenceInMonospace) {
  for (const auto& [locale, version, homepage] :
       {std::tuple{"en", "Version: 6.4.2", "Homepage: https://qt.example/"},
        std::tuple{"zh", "版本: 6.4.2", "主页: https://qt.example/"}}) {
    SCOPED_TRACE(locale);
    if (shell.window.pages()) {
      shell.window.setLocalizations(services::lookupAppLocalizations(locale));
    } else {
      shell.attach(locale);
      // Opens sorted row 1, which is Qt. The second round does not open it again, since the
      // licence stays on top while the language changes.
      page()->open(1);
    }
    auto* found = qobject_cast<LicenseDetailPage*>(shell.currentPage());
    ASSERT_NE(found, nullptr);
    LicenseDetailPage& detail = *found;
    QStringList blocks;
    // Each paragraph is a block. The two lines of the licence text become two blocks, and the tags
    // in the description stay visible as characters instead of making text bold.
    for (QTextBlock b = detail.text()->document()->begin(); b.isValid(); b = b.next()) {
      blocks << b.text();
    }
    EXPECT_EQ(blocks,
              (QStringList{QStringLiteral("Qt"), QString::fromUtf8(version),
                           QString::fromUtf8(homepage), QStringLiteral("The toolkit <b>&</b>"),
                           QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE"),
                           QStringLiteral("Version 3")}));
    // The last block is the last line of the licence. A block without text has no fragment to take
    // a font from, hence the check before it is read.
    const QTextBlock licence = detail.text()->document()->lastBlock();
    ASSERT_TRUE(licence.begin().fragment().isValid());
    EXPECT_EQ(licence.begin().fragment().charFormat().font().family(),
              pages::typeFont(pages::TypeRole::monospace).family());
  }
}

}  // namespace
}  // namespace qm::app
