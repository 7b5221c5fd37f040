/*
 * Checks a shortcut that derives the JSON text of a changed plan from the text already stored, for
 * changes to the description and the index. Its result must equal, byte for byte, what writing the
 * whole changed plan gives. When the stored text is not laid out as the plan before the change
 * would be written, the shortcut gives no text, so a caller needs the full writing as its other
 * path.
 */
#include "model/plandefinitiontext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qm::model {
namespace {

PlanModel definition(const std::string& json) {
  return PlanModel::fromJson(Json::parse(json));
}

struct MoveCase {
  const char* name;
  const char* before;
  const char* desc;  // the description after, as JSON
  std::optional<std::int64_t> index;
  friend void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }
};

class MovedOnTextTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MovedOnTextTest, IsTheTextTheWholeDefinitionWrites) {
  const PlanModel before = definition(GetParam().before);
  // Starting from a copy keeps all other fields equal, so desc and index are the sole differences
  // between the two plans.
  PlanModel after = before;
  after.desc = JsonValue(Json::parse(GetParam().desc));
  after.index = GetParam().index;
  EXPECT_EQ(movedOnDefinitionText(before, before.toJsonString(), after), after.toJsonString());
}

// Going from 9 to 10 makes the text longer, and dropping the last item leaves an empty list. The
// key-like case puts escaped index and trigger keys inside the descriptions and the comment, where
// they must not be taken for the real ones.
INSTANTIATE_TEST_SUITE_P(
    Moves, MovedOnTextTest,
    testing::Values(
        MoveCase{"IndexOn",
                 R"({"desc":["a","b"],"index":1,"trigger":[{"pattern":"DateRP","every":"day"}],)"
                 R"("tag":["t"],"off":false,"comment":"c","at":"08:00"})",
                 R"(["a","b"])", 2},
        MoveCase{"IndexToTwoDigits",
                 R"({"desc":["a","b"],"index":9,"trigger":[],"tag":[],"off":false,"comment":""})",
                 R"(["a","b"])", 10},
        MoveCase{"FirstItemDropped",
                 R"({"desc":["a","b","c"],"trigger":[],"tag":[],"off":false,"comment":""})",
                 R"(["b","c"])", std::nullopt},
        MoveCase{"LastItemDropped",
                 R"({"desc":["a"],"trigger":[],"tag":[],"off":false,"comment":""})", R"([])",
                 std::nullopt},
        MoveCase{"TextsThatLookLikeKeys",
                 R"({"desc":["x,\"index\":3,\"trigger\":[]","读书 \"引号\" \\ 🌙\t"],"index":1,)"
                 R"("trigger":[],"tag":["标签"],"off":false,"comment":",\"trigger\":"})",
                 R"(["x,\"index\":3,\"trigger\":[]","读书 \"引号\" \\ 🌙\t"])", 2}),
    [](const testing::TestParamInfo<MoveCase>& testCase) {
      return std::string(testCase.param.name);
    });

TEST(MovedOnText, AStoredTextNotInTheWrittenFormIsNotPatched) {
  const PlanModel before =
      definition(R"({"desc":["a","b"],"index":1,"trigger":[],"tag":[],"off":false,"comment":""})");
  PlanModel after = before;
  after.index = 2;
  const std::string written = before.toJsonString();
  // Among these are a space after a colon, index written before desc, an index of 2 where the plan
  // has 1, and a text that ends before the trigger key.
  for (const std::string& stored :
       {std::string(R"({"desc": ["a","b"],"index":1,"trigger":[],"tag":[],"off":false})"),
        std::string(R"({"index":1,"desc":["a","b"],"trigger":[],"tag":[],"off":false})"),
        std::string(R"({"desc":["a","b"],"index":2,"trigger":[]})"),
        std::string(R"({"desc":["a","b"],"index":1})"), std::string()}) {
    EXPECT_EQ(movedOnDefinitionText(before, stored, after), std::nullopt) << stored;
  }
  // The same move succeeds on the text the plan itself writes, so the refusals above come from the
  // stored text and not from the change.
  EXPECT_TRUE(movedOnDefinitionText(before, written, after));
}

}  // namespace
}  // namespace qm::model
