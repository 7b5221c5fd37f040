/*
 * Runs the connect() scanner over short source texts held in string literals, so no files are
 * read. A table of named cases drives one parameterized test, which compares only how many
 * contextless calls are found. A separate test looks at the line and the split arguments, which a
 * count can't show.
 */
#include "tools/connectcheck/connectscan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::tools {
namespace {

struct ScanCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  std::string name;
  std::string source;
  std::size_t contextless;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }
};

class ConnectScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ConnectScan, FindsConnectionsToFunctionsWithoutAContextObject) {
  // Only the count is compared, so the source goes into the failure message to show which text was
  // misread.
  EXPECT_EQ(findContextlessConnects(GetParam().source).size(), GetParam().contextless)
      << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ConnectScan,
    ::testing::Values(
        ScanCase{"LambdaWithoutContext", "connect(b, &QPushButton::clicked, [] { go(); });", 1},
        ScanCase{"LambdaWithContext", "connect(b, &QPushButton::clicked, this, [] { go(); });", 0},
        ScanCase{"QualifiedWithoutContext",
                 "QObject::connect(t, &QTimer::timeout, [this, x] { f(x, 1); });", 1},
        ScanCase{"FreeFunctionWithoutContext", "connect(t, &QTimer::timeout, &quit);", 1},
        ScanCase{"MemberSlotWithReceiver", "connect(a, &A::changed, b, &B::update);", 0},
        ScanCase{"StringSlotOnThis", "connect(a, SIGNAL(changed()), SLOT(update()));", 0},
        ScanCase{"StringSlotWithReceiver", "connect(a, SIGNAL(x()), b, SLOT(y()));", 0},
        ScanCase{"OverloadTemplateWithComma",
                 "connect(s, QOverload<int, bool>::of(&S::v), [](int, bool) {});", 1},
        ScanCase{"OverloadTemplateWithContext",
                 "connect(s, qOverload<int, bool>(&S::v), this, [](int a, bool b) { g(a, b); });",
                 0},
        ScanCase{"ArrowInSender", "connect(ui->button, &QPushButton::clicked, [] {});", 1},
        ScanCase{"InComment", "// connect(a, &A::b, [] {});\n/* connect(a, &A::b, f); */", 0},
        ScanCase{"InString", "log(\"connect(a, &A::b, f)\"); auto r = R\"(connect(a, b, c))\";", 0},
        ScanCase{"DigitSeparatorBeforeCall", "int n = 1'000; connect(a, &A::b, [] {});", 1},
        ScanCase{"CharLiteralComma", "connect(a, &A::b, this, [] { put(','); });", 0},
        ScanCase{"OtherNames", "disconnect(a, &A::b, f); reconnect(a, b, c);", 0},
        ScanCase{"TheSocketCall", "if (::connect(fd, addr, size) != 0) {}", 0},
        ScanCase{"QualifiedIsNotTheSocketCall", "QObject ::connect(a, &A::b, f);", 1}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ConnectScan, TellsTheLineAndTheArguments) {
  const auto calls = findConnectCalls("\n\nconnect(a,\n  &A::b, [] { x(1, 2); });");
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].line, 3U);
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"a", "&A::b", "[] { x(1, 2); }"}));
}

}  // namespace
}  // namespace qm::tools
