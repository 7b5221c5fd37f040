/*
 * Pins the helpers that value records are built from: the three-way field update, the text form,
 * and equality and hashing down to nested JSON. Equality and hash are checked side by side because
 * equality is looser than the stored form, as with key order or 1 against 1.0, and equal values
 * must still hash alike. Json is the variant that keeps insertion order, so texts come out in
 * stored order while comparisons must look past it.
 */
#include "model/valuerecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/jsonvalue.h"
#include "model/uuidbytes.h"

namespace qm::model {
namespace {

using Json = nlohmann::ordered_json;

// ---- Update -------------------------------------------------------------------------------

TEST(Update, LeftOutKeepsNoneClearsAndAValueSets) {
  const std::optional<int> current = 5;
  // With a current value of 5, a default update leaves 5, an update from std::nullopt leaves none,
  // and an update from 7 leaves 7, even where there was no value before.
  EXPECT_EQ(Update<int>().applyTo(current), 5);
  EXPECT_EQ(Update<int>(std::nullopt).applyTo(current), std::nullopt);
  EXPECT_EQ(Update<int>(7).applyTo(current), 7);
  EXPECT_EQ(Update<int>(7).applyTo(std::nullopt), 7);
  // An optional passed on is taken as it is, none included.
  EXPECT_EQ(Update<int>(std::optional<int>()).applyTo(current), std::nullopt);
  EXPECT_EQ(Update<int>(std::optional<int>(3)).applyTo(current), 3);
}

TEST(Update, AssignedNoneClearsUnlikeANestedOptional) {
  // The trap this type avoids: a nested optional assigned std::nullopt is the empty outer
  // optional, which a copy would read as "keep".
  std::optional<std::optional<int>> nested = std::nullopt;
  EXPECT_FALSE(nested.has_value());

  // Copy-initialising from std::nullopt must give the clearing state, not the default one that
  // keeps.
  Update<int> update = std::nullopt;
  EXPECT_FALSE(update.keeps());
  EXPECT_TRUE(update.clears());

  struct Changes {
    // The default member initialiser lets a designated initialiser leave the field out, and a
    // field left out keeps.
    Update<std::string> comment{};
  };
  const Changes cleared{.comment = std::nullopt};
  EXPECT_TRUE(cleared.comment.clears());
  const Changes leftOut{};
  EXPECT_TRUE(leftOut.comment.keeps());
  const Changes set{.comment = "x"};
  EXPECT_EQ(set.comment.applyTo(std::nullopt), "x");
}

TEST(Update, AnEmptyListIsAValue) {
  const std::optional<std::vector<std::string>> current = std::vector<std::string>{"a"};
  // The result is an optional that holds an empty list, which is not the same as none.
  EXPECT_EQ(Update<std::vector<std::string>>(std::vector<std::string>{}).applyTo(current),
            std::vector<std::string>{});
}

// ---- Text form ----------------------------------------------------------------------------

TEST(ToText, WritesValuesInTheirOwnTextForms) {
  EXPECT_EQ(toText(std::string("plain")), "plain");
  EXPECT_EQ(toText(true), "true");
  EXPECT_EQ(toText(std::int64_t{-42}), "-42");
  EXPECT_EQ(toText(std::optional<int>()), "null");
  EXPECT_EQ(toText(std::vector<std::string>{"a", "b"}), "[a, b]");
  EXPECT_EQ(toText(std::optional<std::vector<int>>(std::vector<int>{})), "[]");
  // A std::map iterates in key order, so a comes first although b was inserted first.
  EXPECT_EQ(toText(std::map<std::string, int>{{"b", 2}, {"a", 1}}), "{a: 1, b: 2}");
  EXPECT_EQ(toText(SyncStatus::applied), "SyncStatus.applied");
  EXPECT_EQ(toText(UuidBytes::zero()), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(toText(std::chrono::minutes(90)), "1:30:00.000000");
  // The fraction has three digits while the microseconds are zero and six once they are not, as in
  // the next line. Only UTC times carry the Z.
  EXPECT_EQ(toText(DateTime::utc(2025, 3, 1, 8, 30)), "2025-03-01 08:30:00.000Z");
  EXPECT_EQ(toText(DateTime::local(2025, 3, 1, 8, 30, 0, 0, 5)), "2025-03-01 08:30:00.000005");
}

TEST(ToText, WritesRealNumbersShortestWithAPointForWholeOnes) {
  // The cases sit on both sides of the switch to exponent form: 1e20 is written out in full but
  // 1e21 is not, and 0.000001 stays plain while 1.5e-7 does not. A whole number gets ".0" only in
  // the plain form.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},           {0.1, "0.1"},
      {-2.5, "-2.5"},         {31.2304, "31.2304"},
      {100000.0, "100000.0"}, {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},        {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"}, {std::numeric_limits<double>::infinity(), "Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(toText(value), text);
  }
}

TEST(ToText, WritesJsonTextsWithoutQuotesInStoredOrder) {
  const Json value = Json::parse(R"({"b": [1, 2.0, "x", null], "a": {"c": true}})");
  EXPECT_EQ(toText(JsonValue(value)), "{b: [1, 2.0, x, null], a: {c: true}}");
}

TEST(RecordText, NamesTheRecordAndItsFieldsInOrder) {
  EXPECT_EQ(RecordText("Empty").finish(), "Empty()");
  EXPECT_EQ(RecordText("Pair").field("first", 1).field("second", std::optional<int>()).finish(),
            "Pair(first: 1, second: null)");
}

// ---- Deep equality and hash ---------------------------------------------------------------

TEST(JsonDeepEqual, MapsIgnoreKeyOrderWhileListsDoNot) {
  const Json map1 = Json::parse(R"({"a": 1, "b": {"x": [1, 2], "y": null}})");
  const Json map2 = Json::parse(R"({"b": {"y": null, "x": [1, 2]}, "a": 1})");
  ASSERT_NE(map1, map2);  // the library's own == looks at the order
  EXPECT_TRUE(jsonDeepEqual(map1, map2));
  EXPECT_EQ(jsonHash(map1), jsonHash(map2));
  EXPECT_EQ(JsonValue(map1), JsonValue(map2));

  // Lists are ordered at any depth, so a swapped list inside an object makes the objects unequal
  // too.
  EXPECT_FALSE(jsonDeepEqual(Json::parse("[1, 2]"), Json::parse("[2, 1]")));
  EXPECT_FALSE(jsonDeepEqual(Json::parse(R"({"x": [1, 2]})"), Json::parse(R"({"x": [2, 1]})")));
  EXPECT_FALSE(jsonDeepEqual(Json::parse(R"({"a": 1})"), Json::parse(R"({"a": 1, "b": 2})")));
  // Both objects have one entry with the same value, so comparing sizes and values without the
  // keys would miss the difference.
  EXPECT_FALSE(jsonDeepEqual(Json::parse(R"({"a": 1})"), Json::parse(R"({"b": 1})")));
  EXPECT_FALSE(jsonDeepEqual(Json::parse("[]"), Json::parse("{}")));
  EXPECT_FALSE(jsonDeepEqual(Json::parse("null"), Json::parse("[]")));
  EXPECT_FALSE(jsonDeepEqual(Json("1"), Json(1)));
}

TEST(JsonValue, CopiesAndMovedFromValuesKeepTheirJson) {
  JsonValue original(Json::parse(R"(["a", "b"])"));
  JsonValue copy = original;
  JsonValue moved = std::move(original);
  // A moved-from value is still a whole value, and an empty one is JSON null.
  EXPECT_EQ(original.json(), Json::parse(R"(["a", "b"])"));  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy, moved);
  // Giving copy a new value must not reach moved, which the check two lines below confirms.
  copy = JsonValue(Json(3));
  EXPECT_EQ(copy.json(), Json(3));
  EXPECT_EQ(moved.json(), Json::parse(R"(["a", "b"])"));
  EXPECT_TRUE(JsonValue().json().is_null());
  EXPECT_EQ(JsonValue(), JsonValue(Json(nullptr)));
}

TEST(JsonDeepEqual, ComparesNumbersByValue) {
  // Integer and real 1 are equal, so the hash has to ignore how the number is stored as well.
  EXPECT_TRUE(jsonDeepEqual(Json(1), Json(1.0)));
  EXPECT_EQ(jsonHash(Json(1)), jsonHash(Json(1.0)));
  EXPECT_TRUE(jsonDeepEqual(Json(std::uint64_t{7}), Json(std::int64_t{7})));
  EXPECT_EQ(jsonHash(Json(std::uint64_t{7})), jsonHash(Json(std::int64_t{7})));
  // Exact for integers that one real number cannot tell apart.
  EXPECT_FALSE(jsonDeepEqual(Json(std::int64_t{1} << 62), Json((std::int64_t{1} << 62) + 1)));
  // The largest unsigned value and -1 share the same 64 bits, so casting one to the other's type
  // would make them equal.
  EXPECT_FALSE(jsonDeepEqual(Json(std::numeric_limits<std::uint64_t>::max()), Json(-1)));
}

TEST(JsonDeepEqual, HandlesDeeplyNestedValuesWithoutRecursion) {
  // Parsed values can nest as deep as the text goes; 100000 levels would overflow the stack of
  // a recursive comparison.
  const auto nested = [](int innermost) {
    Json value = innermost;
    for (int i = 0; i < 100'000; ++i) {
      Json wrapper = Json::array();
      // Moving hands the tree to its new wrapper without walking it; copying would go through all
      // the levels again on each pass.
      wrapper.push_back(std::move(value));
      value = std::move(wrapper);
    }
    return value;
  };
  const Json a = nested(1);
  const Json b = nested(1);
  const Json c = nested(2);
  EXPECT_TRUE(jsonDeepEqual(a, b));
  // The values differ only in the innermost number, so the comparison has to go all the way down
  // to see it.
  EXPECT_FALSE(jsonDeepEqual(a, c));
  EXPECT_EQ(jsonHash(a), jsonHash(b));
  // Written in full this would be 100000 brackets on each side of the 1, or 200001 characters, so
  // the short result shows that the text of deep values is cut.
  EXPECT_LT(jsonText(a).size(), 1000u);
}

TEST(HashOf, IsConsistentWithEquality) {
  EXPECT_EQ(hashOf(std::vector<std::string>{"a", "b"}), hashOf(std::vector<std::string>{"a", "b"}));
  EXPECT_NE(hashOf(std::vector<std::string>{"a", "b"}), hashOf(std::vector<std::string>{"b", "a"}));
  // None and an empty list are unequal values. Differing hashes are not required for that, but
  // these inputs are expected to be told apart.
  EXPECT_NE(hashOf(std::optional<std::vector<int>>()),
            hashOf(std::optional<std::vector<int>>(std::vector<int>{})));
  // 0.0 == -0.0 holds although their sign bits differ, so a hash of the raw bits would break the
  // rule that equal values hash alike.
  EXPECT_EQ(hashOf(0.0), hashOf(-0.0));
  EXPECT_EQ(hashOf(std::map<std::string, int>{{"a", 1}, {"b", 2}}),
            hashOf(std::map<std::string, int>{{"b", 2}, {"a", 1}}));
  EXPECT_EQ(hashFields(1, std::string("x"), UuidBytes::zero()),
            hashFields(1, std::string("x"), UuidBytes::zero()));
  // The position of a field counts, so two records with swapped values do not collide by design.
  EXPECT_NE(hashFields(1, 2), hashFields(2, 1));
}

}  // namespace
}  // namespace qm::model
