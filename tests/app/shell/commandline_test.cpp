/*
 * Runs command lines through the parser and checks what the program is told to do. A table row
 * holds the arguments with the expected action, background flag and part of the error, and one
 * test body compares them. The list is built with the program's name in front before it goes to
 * CommandLine. The help and version texts have tests of their own below.
 */
#include "app/main/commandline.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

namespace qm::app {
namespace {

struct ParseCase {
  // Also becomes the test's name, so it has to be unique in the table and made of letters, digits
  // and underscores, as GoogleTest demands.
  const char* name;
  std::vector<const char*> arguments;
  CommandLine::Action action;
  bool background;
  // A part of the error, for a refused command line.
  const char* error;
};

// The program's name first, as main gets them.
QStringList commandLineOf(const std::vector<const char*>& arguments) {
  QStringList out{QStringLiteral("quillmor")};
  for (const char* argument : arguments) {
    out << QString::fromUtf8(argument);
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. A failure then shows the command line instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name << ": " << commandLineOf(c.arguments).join(QLatin1Char(' ')).toStdString();
}

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, TheArgumentsGiveTheirAction) {
  const ParseCase& c = GetParam();
  const CommandLine commandLine(commandLineOf(c.arguments));
  EXPECT_EQ(commandLine.action(), c.action) << commandLine.error().toStdString();
  // Compared for the other actions too: "--background --help" shows the help and reports no
  // background start.
  EXPECT_EQ(commandLine.background(), c.background);
  if (c.action == CommandLine::Action::refuse) {
    // Whatever the cause, a refusal starts with the program's name and points to the help, so both
    // are checked here and not in the rows.
    EXPECT_TRUE(commandLine.error().startsWith(QStringLiteral("quillmor: ")));
    EXPECT_TRUE(commandLine.error().contains(QString::fromUtf8(c.error)))
        << commandLine.error().toStdString();
    EXPECT_TRUE(commandLine.error().contains(QStringLiteral("quillmor --help")));
  } else {
    EXPECT_TRUE(commandLine.error().isEmpty());
  }
}

using Action = CommandLine::Action;
// The rows also settle which argument wins. "--help --nope" is refused although help was asked
// for. "offscreen" passes because "-platform" takes it as its value; a word on its own, such as
// "notes.txt", is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParse,
    testing::Values(
        ParseCase{"NothingStartsTheWindow", {}, Action::run, false, ""},
        ParseCase{"BackgroundStartsWithoutIt", {"--background"}, Action::run, true, ""},
        ParseCase{"HelpInItsLongForm", {"--help"}, Action::showHelp, false, ""},
        ParseCase{"HelpInItsShortForm", {"-h"}, Action::showHelp, false, ""},
        ParseCase{"HelpWinsOverTheStart", {"--background", "--help"}, Action::showHelp, false, ""},
        ParseCase{"VersionInItsLongForm", {"--version"}, Action::showVersion, false, ""},
        ParseCase{"VersionInItsShortForm", {"-v"}, Action::showVersion, false, ""},
        ParseCase{"TheToolkitsOptionsPassWithTheirValues",
                  {"-platform", "offscreen", "-style=Fusion", "--reverse", "--background"},
                  Action::run,
                  true,
                  ""},
        ParseCase{"AnUnknownOptionIsNamed",
                  {"--frobnicate"},
                  Action::refuse,
                  false,
                  "Unknown option 'frobnicate'."},
        ParseCase{"AnUnknownOptionIsRefusedBeforeTheHelp",
                  {"--help", "--nope"},
                  Action::refuse,
                  false,
                  "Unknown option 'nope'."},
        ParseCase{"AValueGivenToAFlagIsRefused",
                  {"--background=yes"},
                  Action::refuse,
                  false,
                  "background"},
        ParseCase{"AToolkitOptionWithoutItsValueIsRefused",
                  {"-platform"},
                  Action::refuse,
                  false,
                  "platform"},
        ParseCase{"AWordThatIsNoOptionIsRefused",
                  {"notes.txt"},
                  Action::refuse,
                  false,
                  "Unexpected argument 'notes.txt'."}),
    [](const testing::TestParamInfo<ParseCase>& testCase) {
      return std::string(testCase.param.name);
    });

TEST(CommandLineTexts, TheHelpListsTheProgramsOptionsAndNotTheToolkits) {
  const CommandLine commandLine(commandLineOf({"--help"}));
  const QString help = commandLine.helpText();
  EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: "))) << help.toStdString();
  for (const char* listed : {"-h, --help", "-v, --version", "--background"}) {
    EXPECT_TRUE(help.contains(QString::fromLatin1(listed))) << listed << "\n" << help.toStdString();
  }
  // The parser accepts "-platform", as the table shows, but the help must keep quiet about it.
  EXPECT_FALSE(help.contains(QStringLiteral("platform"))) << help.toStdString();
}

TEST(CommandLineTexts, TheVersionIsTheProjects) {
  // The literals are joined by the compiler, so QUILLMOR_VERSION must itself be a string literal.
  // The text ends its own line, and a caller need not add a newline.
  EXPECT_EQ(CommandLine::versionText(), QStringLiteral("Quillmor " QUILLMOR_VERSION "\n"));
}

}  // namespace
}  // namespace qm::app
