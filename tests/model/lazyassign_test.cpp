/*
 * Checks an assignment that keeps its stored text and decodes it only when asked. The tests follow
 * isRead() to see when decoding happens, compare assignments that came from different texts, and
 * count log warnings for texts that cannot be decoded. Copies share the outcome of one reading,
 * whether it succeeded or fell back to the default.
 */
#include "model/lazyassign.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/jsontext.h"
#include "model/logger.h"
#include "model/task.h"
#include "tests/support/uuids.h"

namespace qm::model {
namespace {

using test::uuidNo;

// Collects the warnings logged during its lifetime. The callback holds `this`, so an instance must
// stay where it was made.
class WarningLog {
 public:
  WarningLog()
      : m_sink([this](LogLevel level, std::string_view message) {
          // Other levels are dropped, so the number of messages is the number of warnings.
          if (level == LogLevel::warning) {
            m_messages.emplace_back(message);
          }
        }) {}
  const std::vector<std::string>& messages() const { return m_messages; }

 private:
  std::vector<std::string> m_messages;
  // Must stay below `m_messages`: members are built in order and destroyed in reverse, so the
  // vector exists for as long as the sink can write to it.
  ScopedLogSink m_sink;
};

const Assign machineByWeb{
    .to = AssignTarget::machine, .via = AssignChannel::web, .url = "http://x"};

TEST(LazyAssign, AStoredTextIsReadOnFirstUseOnceForEveryCopy) {
  const LazyAssign stored =
      LazyAssign::fromTaskColumn(compactText(machineByWeb.toJson()), uuidNo(1));
  const LazyAssign copy = stored;
  EXPECT_FALSE(stored.isRead());
  // Copies of one text are equal without reading it, as rows of one task read twice are.
  EXPECT_EQ(stored, copy);
  // The task ids differ but the text is the same, so the id plays no part in equality.
  EXPECT_EQ(stored, LazyAssign::fromTaskColumn(compactText(machineByWeb.toJson()), uuidNo(2)));
  EXPECT_FALSE(copy.isRead());
  EXPECT_EQ(copy.value(), machineByWeb);
  // Only the copy was asked for its value, yet the original counts as read too.
  EXPECT_TRUE(stored.isRead());
  EXPECT_EQ(stored.value().to, AssignTarget::machine);
}

TEST(LazyAssign, EqualsAndHashesAsTheAssignmentItHolds) {
  // The default written in full, written short, and made in code: one assignment.
  const std::vector<LazyAssign> defaults = {
      LazyAssign::fromTaskColumn(compactText(Assign{}.toJson()), uuidNo(1)),
      LazyAssign::fromTaskColumn(R"({"to":"myself"})", uuidNo(1)), LazyAssign(Assign{})};
  // Compares every pair, also each entry with itself. Equal assignments must have equal hashes, or
  // the set of tasks below could hold both.
  for (const LazyAssign& a : defaults) {
    for (const LazyAssign& b : defaults) {
      EXPECT_EQ(a, b);
      EXPECT_EQ(std::hash<LazyAssign>{}(a), std::hash<LazyAssign>{}(b));
    }
    EXPECT_EQ(a, Assign{});
    EXPECT_FALSE(a == machineByWeb);
    EXPECT_EQ(a.toString(), Assign{}.toString());
  }
  EXPECT_FALSE(LazyAssign::fromTaskColumn(R"({"to":"nobody"})", uuidNo(1)) == defaults[0]);
  // A task compares and hashes by the assignment, whatever text it came from.
  Task stored;
  stored.assign = defaults[1];
  Task made;
  EXPECT_EQ(stored, made);
  EXPECT_EQ(std::unordered_set<Task>({stored, made}).size(), 1U);
}

TEST(LazyAssign, AnUnreadableTextIsTheDefaultWithOneWarningNamingTheTask) {
  // The texts fail at different stages: nothing to parse, JSON cut short, an unknown member name,
  // and an array where an object belongs.
  for (const std::string text : {"", "{", R"({"to":"robot"})", R"(["myself"])"}) {
    SCOPED_TRACE(text);
    // A new log for each text starts the count at zero.
    WarningLog log;
    const LazyAssign stored = LazyAssign::fromTaskColumn(text, uuidNo(7));
    EXPECT_TRUE(log.messages().empty()) << "nothing is read before it is asked for";
    const LazyAssign copy = stored;
    EXPECT_EQ(stored.value(), Assign{});
    EXPECT_EQ(copy.value(), Assign{});
    // Two copies were read but one warning is expected, so the failure is remembered as well.
    ASSERT_EQ(log.messages().size(), 1U);
    EXPECT_NE(log.messages()[0].find(uuidNo(7).toString()), std::string::npos);
  }
}

}  // namespace
}  // namespace qm::model
