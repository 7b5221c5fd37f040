/*
 * Checks the include scanner and the folder rules on paths and source texts given as strings, so
 * none of the named files has to exist. A table sends one directive per case through findIncludes
 * and then brokenRule, as checkSource does for a whole source. The remaining tests cover what
 * single directives can't: comments and raw strings that span lines, the mapping from path to
 * folder, and the exact wording of a report. The expected results depend on the floor numbers and
 * on the order of the checks in brokenRule, so a change to either shows up here.
 */
#include "tools/foldercheck/folderscan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::tools {
namespace {

// One include seen from one file. The rules work on the two paths alone, so a.cpp or a.h stands
// for any file of its folder and only the folder part matters to the result.
struct RuleCase {
  // Used as the test's name by the generator at the end of the table, so a duplicate or a
  // character other than a letter, digit or underscore is refused by GoogleTest.
  std::string name;
  // A path relative to the project's root. Its leading folders decide the floor: "pages/day/a.cpp"
  // gives pages/day on floor 60, while "engine/a.cpp" gives engine on floor 30.
  std::string file;
  std::string include;  // the directive line as written
  // Empty when the include is allowed. Otherwise it is the one rule reported, even where the
  // include breaks several.
  std::optional<FolderRule> broken;
  // Lets GoogleTest show the case by name; without it the parameter would be printed as bytes.
  friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }
};

// Holds no state of its own; it exists to tie the table's parameter type to the test below.
class FolderRules : public ::testing::TestWithParam<RuleCase> {};

// Parsing is part of each case, so the table also covers how directives are spelled. For example,
// "  #  include   \"data/rows.h\"" has to yield data/rows.h before the page rule can apply to it.
TEST_P(FolderRules, TellTheRuleAnIncludeBreaks) {
  const auto& c = GetParam();
  const auto includes = findIncludes(c.include);
  // Has to stop the test on failure, since the next line reads includes[0]. It also keeps a
  // directive that was not recognized from passing as an allowed include.
  ASSERT_EQ(includes.size(), 1U) << c.include;
  // Compares two optionals, so an allowed include passes only when brokenRule returns an empty
  // one, and a broken rule must be the very one named.
  EXPECT_EQ(brokenRule(c.file, includes[0]), c.broken) << c.file << ": " << c.include;
}

// Stands for "no rule broken" in the table and converts to an empty optional in the broken field.
constexpr auto kFine = std::nullopt;

// Several includes break more than one rule, and the first check that matches in brokenRule gives
// the answer. From engine (30) to pages/common (50) is a step up, yet the core check comes before
// the floor check, so CoreIncludesQtSide is expected. Model (0) to data (10) stays within the core
// and falls through to HigherFloor, while data to state is 10 against 10 and gives SideBySide.
// Test folders of pages and of the shell are raised to floor 90, which is why they may include
// app/main.
INSTANTIATE_TEST_SUITE_P(
    Includes, FolderRules,
    ::testing::Values(
        // The core links no Qt and stands beneath everything that does.
        RuleCase{"CoreOwnFolder", "engine/a.cpp", "#include \"engine/b.h\"", kFine},
        RuleCase{"CoreLowerFloor", "engine/a.cpp", "#include \"services/settings.h\"", kFine},
        RuleCase{"CoreStandardHeader", "engine/a.cpp", "#include <queue>", kFine},
        RuleCase{"CoreQtClass", "engine/a.cpp", "#include <QString>", FolderRule::CoreIncludesQt},
        RuleCase{"CoreQtModulePath", "model/a.h", "#include <QtCore/qobject.h>",
                 FolderRule::CoreIncludesQt},
        RuleCase{"CoreQtLowerCase", "data/a.cpp", "#include <qglobal.h>",
                 FolderRule::CoreIncludesQt},
        RuleCase{"CoreQtQuoted", "state/a.cpp", "#include \"QWidget\"", FolderRule::CoreIncludesQt},
        RuleCase{"CorePages", "engine/a.cpp", "#include \"pages/common/router.h\"",
                 FolderRule::CoreIncludesQtSide},
        RuleCase{"CoreApp", "exchange/a.cpp", "#include \"app/qt/qtscheduler.h\"",
                 FolderRule::CoreIncludesQtSide},
        RuleCase{"CoreTools", "model/a.cpp", "#include \"tools/shots/shotrunner.h\"",
                 FolderRule::CoreIncludesQtSide},
        RuleCase{"CoreTestCode", "engine/a.cpp", "#include \"tests/support/uuids.h\"",
                 FolderRule::SourceIncludesTests},
        // The floors of the core.
        RuleCase{"ModelIncludesData", "model/a.cpp", "#include \"data/appdatabase.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"DataIncludesState", "data/a.cpp", "#include \"state/provider.h\"",
                 FolderRule::SideBySide},
        RuleCase{"InferIncludesData", "infer/tool/main.cpp", "#include \"data/rows.h\"",
                 FolderRule::SideBySide},
        RuleCase{"ServicesIncludesState", "services/a.cpp", "#include \"state/provider.h\"", kFine},
        RuleCase{"ServicesIncludesEngine", "services/a.cpp", "#include \"engine/providers.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"EngineIncludesExchange", "engine/a.cpp", "#include \"exchange/fullexport.h\"",
                 FolderRule::HigherFloor},
        // The pages and the shell reach the data layer through the engine only.
        RuleCase{"PageIncludesData", "pages/plans/a.cpp", "#include \"data/planinfosdao.h\"",
                 FolderRule::PageIncludesData},
        RuleCase{"CommonIncludesData", "pages/common/a.h", "#include \"data/rows.h\"",
                 FolderRule::PageIncludesData},
        RuleCase{"ShellIncludesData", "app/shell/a.cpp", "#include \"data/appdatabase.h\"",
                 FolderRule::PageIncludesData},
        RuleCase{"RootIncludesData", "app/main/a.cpp", "#include \"data/appdatabase.h\"", kFine},
        RuleCase{"PageIncludesQt", "pages/day/a.cpp", "#include <QWidget>", kFine},
        RuleCase{"PageIncludesEngine", "pages/day/a.cpp", "#include \"engine/providers.h\"", kFine},
        // The inference service is the engine's: the pages and the app ask the engine.
        RuleCase{"CommonIncludesInfer", "pages/common/a.cpp", "#include \"infer/suntimes.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"TasksIncludesInfer", "pages/tasks/a.h", "#include \"infer/civildate.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"PageIncludesInfer", "pages/plans/a.cpp", "#include \"infer/inferservice.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"AdapterIncludesInfer", "app/qt/a.cpp", "#include \"infer/protocol.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"ShellIncludesInfer", "app/shell/a.cpp", "#include \"infer/suntimes.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"RootIncludesInfer", "app/main/a.cpp", "#include \"infer/inferservice.h\"",
                 FolderRule::QtSideIncludesInfer},
        RuleCase{"EngineIncludesInfer", "engine/a.cpp", "#include \"infer/inferservice.h\"", kFine},
        RuleCase{"PageTestIncludesInfer", "tests/pages/plans/a_test.cpp",
                 "#include \"infer/inferservice.h\"", kFine},
        RuleCase{"ToolIncludesInfer", "bench/a.cpp", "#include \"infer/protocol.h\"", kFine},
        // The page folders stand side by side on pages/tasks, which stands on pages/common: the
        // task feature two of them use is in pages/tasks, the rest in pages/common.
        RuleCase{"PageIncludesPageOfItsFloor", "pages/plans/a.cpp",
                 "#include \"pages/search/searchpage.h\"", FolderRule::SideBySide},
        RuleCase{"SearchIncludesDay", "pages/search/a.cpp", "#include \"pages/day/daytasklist.h\"",
                 FolderRule::SideBySide},
        RuleCase{"DayIncludesSettings", "pages/day/a.h",
                 "#include \"pages/settings/settingspage.h\"", FolderRule::SideBySide},
        RuleCase{"PageIncludesItsOwnFolder", "pages/search/a.cpp",
                 "#include \"pages/search/searchpage.h\"", kFine},
        RuleCase{"PageIncludesCommon", "pages/plans/a.cpp", "#include \"pages/common/router.h\"",
                 kFine},
        RuleCase{"PageIncludesTasks", "pages/search/a.cpp",
                 "#include \"pages/tasks/daytasklist.h\"", kFine},
        RuleCase{"TasksIncludesCommon", "pages/tasks/a.cpp", "#include \"pages/common/theme.h\"",
                 kFine},
        RuleCase{"TasksIncludesItsOwnFolder", "pages/tasks/a.h",
                 "#include \"pages/tasks/daylistmodel.h\"", kFine},
        RuleCase{"CommonIncludesTasks", "pages/common/a.cpp",
                 "#include \"pages/tasks/daytasklist.h\"", FolderRule::HigherFloor},
        RuleCase{"TasksIncludesPage", "pages/tasks/a.cpp", "#include \"pages/day/mydaypage.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"CommonIncludesPage", "pages/common/a.cpp", "#include \"pages/day/mydaypage.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"PageIncludesShell", "pages/day/a.cpp", "#include \"app/shell/pagestack.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"PageIncludesAdapter", "pages/settings/a.cpp", "#include \"app/qt/qtclipboard.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"AdapterIncludesShell", "app/qt/a.cpp", "#include \"app/shell/mainwindow.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"ShellIncludesRoot", "app/shell/a.cpp", "#include \"app/main/approutes.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"RootIncludesPages", "app/main/a.cpp", "#include \"pages/day/mydaypage.h\"",
                 kFine},
        RuleCase{"ToolIncludesRoot", "tools/shots/a.cpp", "#include \"app/main/approutes.h\"",
                 kFine},
        RuleCase{"ToolIncludesTestSupport", "tools/shots/a.cpp",
                 "#include \"tests/support/manualclock.h\"", kFine},
        RuleCase{"ToolIncludesPageFixture", "tools/shots/a.cpp",
                 "#include \"tests/pages/common/pagefixture.h\"", kFine},
        RuleCase{"ToolIncludesEngineFixture", "tools/shots/a.cpp",
                 "#include \"tests/engine/fixture.h\"", FolderRule::TestIncludesFixture},
        RuleCase{"PageIncludesTestCode", "pages/day/a.cpp",
                 "#include \"tests/pages/common/pagefixture.h\"", FolderRule::SourceIncludesTests},
        // Test folders: their own floor and the ones below, their own fixtures and the shared ones.
        RuleCase{"TestOwnFixture", "tests/engine/a_test.cpp", "#include \"tests/engine/fixture.h\"",
                 kFine},
        RuleCase{"TestSharedSupport", "tests/exchange/a_test.cpp",
                 "#include \"tests/support/data/taskdatabase.h\"", kFine},
        RuleCase{"TestLowerFloorsFixture", "tests/exchange/a_test.cpp",
                 "#include \"tests/engine/daylistfixture.h\"", FolderRule::TestIncludesFixture},
        RuleCase{"PageTestNeighboursFixture", "tests/pages/plans/a_test.cpp",
                 "#include \"tests/pages/day/dayfixture.h\"", FolderRule::TestIncludesFixture},
        RuleCase{"PageTestOtherPagesFixture", "tests/pages/search/a_test.cpp",
                 "#include \"tests/pages/plans/planeditfixture.h\"",
                 FolderRule::TestIncludesFixture},
        RuleCase{"PageTestMountsAnotherPage", "tests/pages/search/a_test.cpp",
                 "#include \"pages/day/mydaypage.h\"", kFine},
        RuleCase{"PageTestPageFixture", "tests/pages/plans/a_test.cpp",
                 "#include \"tests/pages/common/pagefixture.h\"", kFine},
        RuleCase{"ShellTestPageFixture", "tests/app/shell/a_test.cpp",
                 "#include \"tests/pages/common/widgetapplication.h\"", kFine},
        RuleCase{"CoreTestPageFixture", "tests/engine/a_test.cpp",
                 "#include \"tests/pages/common/pagefixture.h\"", FolderRule::TestIncludesFixture},
        RuleCase{"SupportIncludesPageFixture", "tests/support/a.h",
                 "#include \"tests/pages/common/pagefixture.h\"", FolderRule::TestIncludesFixture},
        RuleCase{"CoreTestIncludesQt", "tests/engine/a_test.cpp", "#include <QString>",
                 FolderRule::CoreIncludesQt},
        RuleCase{"SupportIncludesQt", "tests/support/a.h", "#include <QObject>",
                 FolderRule::CoreIncludesQt},
        RuleCase{"CoreTestIncludesPages", "tests/engine/a_test.cpp",
                 "#include \"pages/common/router.h\"", FolderRule::CoreIncludesQtSide},
        RuleCase{"CoreTestHigherFloor", "tests/data/a_test.cpp", "#include \"engine/providers.h\"",
                 FolderRule::HigherFloor},
        RuleCase{"CoreTestSideBySide", "tests/data/a_test.cpp", "#include \"state/provider.h\"",
                 FolderRule::SideBySide},
        RuleCase{"SupportIncludesEngine", "tests/support/engine/a.h",
                 "#include \"engine/daygeneration.h\"", kFine},
        RuleCase{"FuzzIncludesExchange", "tests/fuzz/a_fuzz.cpp",
                 "#include \"exchange/fullimport.h\"", kFine},
        RuleCase{"PageTestsData", "tests/pages/day/a_test.cpp", "#include \"data/appdatabase.h\"",
                 kFine},
        RuleCase{"PageTestMountsInTheWindow", "tests/pages/plans/a_test.cpp",
                 "#include \"app/main/approutes.h\"", kFine},
        RuleCase{"PageCommonTestIncludesPage", "tests/pages/common/a_test.cpp",
                 "#include \"pages/day/mydaypage.h\"", FolderRule::HigherFloor},
        RuleCase{"PageCommonTestIncludesTasks", "tests/pages/common/a_test.cpp",
                 "#include \"pages/tasks/daytasklist.h\"", FolderRule::HigherFloor},
        RuleCase{"TasksTestPageFixture", "tests/pages/tasks/a_test.cpp",
                 "#include \"tests/pages/common/dayfixture.h\"", kFine},
        RuleCase{"TasksTestIncludesPage", "tests/pages/tasks/a_test.cpp",
                 "#include \"pages/day/mydaypage.h\"", FolderRule::HigherFloor},
        RuleCase{"AdapterTestIncludesShell", "tests/app/qt/a_test.cpp",
                 "#include \"app/shell/mainwindow.h\"", FolderRule::HigherFloor},
        // Not the project's: left alone.
        RuleCase{"SystemHeaderQuoted", "engine/a.cpp", "#include \"sqlite3.h\"", kFine},
        RuleCase{"SpacedDirective", "pages/day/a.cpp", "  #  include   \"data/rows.h\"",
                 FolderRule::PageIncludesData}),
    [](const auto& testCase) { return testCase.param.name; });

// The scan goes line by line but has to carry an open block comment or raw string over to the next
// line. This text holds four directives in the project's form or the standard one, of which only
// the first and the last are in code.
TEST(FolderScan, FindsDirectivesOutsideCommentsAndRawStrings) {
  const auto includes = findIncludes(
      "#include <vector>\n"
      "// #include \"pages/a.h\"\n"
      "/* the glob \"data/*.cpp\" in a comment\n"
      "#include \"pages/b.h\"\n"
      "*/ const char* glob = \"x/*.cpp\";\n"
      "auto text = R\"(\n"
      "#include \"pages/c.h\"\n"
      ")\";\n"
      "int n = 1'000;\n"
      "#include \"engine/d.h\"\n");
  // Stops the test when the count is off, because the checks below index both entries.
  ASSERT_EQ(includes.size(), 2U);
  // Lines count from 1, as editors show them.
  EXPECT_EQ(includes[0].line, 1U);
  // The target is stored without its brackets or quotes; the angled flag keeps which of the two
  // was written.
  EXPECT_EQ(includes[0].target, "vector");
  EXPECT_TRUE(includes[0].angled);
  // Lines inside the comment and the raw string still count, so the directive keeps its place in
  // the source: nine lines stand before it.
  EXPECT_EQ(includes[1].line, 10U);
  EXPECT_EQ(includes[1].target, "engine/d.h");
  EXPECT_FALSE(includes[1].angled);
}

// A folder here is the unit that has a floor, not simply the parent directory. Most paths are cut
// after the first component, those under pages and app after the second, and those under
// tests/pages and tests/app after the third.
TEST(FolderScan, TellsTheFolderOfAPath) {
  EXPECT_EQ(folderOf("engine/a.cpp"), "engine");
  // Deeper directories fold into their top folder, so infer/tool follows the rules of infer.
  EXPECT_EQ(folderOf("infer/tool/main.cpp"), "infer");
  // Under pages the second component is kept, because the page folders have floors of their own
  // and are checked against each other.
  EXPECT_EQ(folderOf("pages/day/a.h"), "pages/day");
  EXPECT_EQ(folderOf("app/shell/a.h"), "app/shell");
  // A test folder keeps its "tests/" prefix, and what follows the prefix is then looked up as the
  // source folder it tests.
  EXPECT_EQ(folderOf("tests/pages/common/a.h"), "tests/pages/common");
  // Unlike tests/pages, tests/support is one unit, so its subfolders share one set of rules.
  EXPECT_EQ(folderOf("tests/support/data/a.h"), "tests/support");
  // The component after "tests" is the file's name and is not taken for a folder.
  EXPECT_EQ(folderOf("tests/a.cpp"), "tests");
  // With no folder in the path the result is empty. brokenRule then finds no place for such a file
  // and reports nothing, and an include such as "sqlite3.h" is left alone for the same reason.
  EXPECT_EQ(folderOf("a.h"), "");
}

// Runs the whole path from source text to printed message. The expected strings repeat the wording
// of ruleText in full, so rewording a rule there means changing it here too.
TEST(FolderScan, NamesFileLineIncludeAndRule) {
  const auto violations = checkSource(
      "engine/daylist.cpp", "#include \"engine/a.h\"\n\n#include \"pages/common/router.h\"\n");
  // Also proves that the allowed include left no entry, and guards the index below.
  ASSERT_EQ(violations.size(), 1U);
  // The message ends with the folders the rule compared, not with the files, so
  // pages/common/router.h appears there as pages/common.
  EXPECT_EQ(describe("engine/daylist.cpp", violations[0]),
            "engine/daylist.cpp:3: #include \"pages/common/router.h\": the core includes nothing "
            "from app/, pages/ or tools/ (engine -> pages/common)");
  // "QString" has no slash, so its folder is empty. It shows why describe writes "Qt" as the goal
  // for this rule instead of the stored folder.
  const auto qt = checkSource("model/a.h", "#include <QString>\n");
  ASSERT_EQ(qt.size(), 1U);
  // The include is printed in angle brackets, as it was written, because the violation carries the
  // angled flag along.
  EXPECT_EQ(describe("model/a.h", qt[0]),
            "model/a.h:1: #include <QString>: the core (model, data, state, infer, services, "
            "engine, exchange, tests/support) includes no Qt header (model -> Qt)");
}

}  // namespace
}  // namespace qm::tools
