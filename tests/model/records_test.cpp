/*
 * Checks what the model records share: copyWith, equality with matching hashes, toString text and
 * default values. The copy tests fix a three-way rule: a field left out is kept, an explicit
 * std::nullopt clears a nullable field, and std::nullopt for a field that cannot be empty is
 * ignored. The text tests use exact strings, so renaming, reordering or adding a field in a tested
 * record breaks them. toString and toJson are separate forms that write enums and dates
 * differently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/datelocalenames.h"
#include "model/datetime.h"
#include "model/newscheduleandstate.h"
#include "model/planstate.h"
#include "model/searchmodel.h"
#include "model/serverconfig.h"
#include "model/settingsmodel.h"
#include "model/uuidbytes.h"

namespace qm::model {
namespace {

using Json = nlohmann::ordered_json;

// Goes through std::hash<T>, so it compiles only for types with a specialisation, the same one
// unordered containers use by default.
template <typename T>
std::size_t hashOfRecord(const T& value) {
  return std::hash<T>{}(value);
}

// Bytes 0 to 15 in order, which print as 00010203-0405-0607-0809-0a0b0c0d0e0f, so a swapped or
// dropped byte would show in the text.
UuidBytes sampleUuid() {
  std::vector<std::uint8_t> bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i);
  }
  return UuidBytes(bytes);
}

// All fields but includeChildren differ from their defaults, so a copy that loses one of them no
// longer equals the sample. pgrId holds the zero id, which is a value and not the same as none.
SearchModel sampleSearch() {
  return SearchModel{
      .keyword = "tea",
      .tags = std::vector<std::string>{"home", "daily"},
      .planPk = sampleUuid(),
      .includeDeleted = true,
      .pgrId = UuidBytes::zero(),
      .includeChildren = false,
  };
}

// ---- Copy ---------------------------------------------------------------------------------

TEST(SearchModelCopy, LeftOutKeepsExplicitNoneClears) {
  const SearchModel original = sampleSearch();
  EXPECT_EQ(original.copyWith({}), original);

  const SearchModel cleared = original.copyWith({.keyword = std::nullopt, .pgrId = std::nullopt});
  EXPECT_EQ(cleared.keyword, std::nullopt);
  EXPECT_EQ(cleared.pgrId, std::nullopt);
  EXPECT_EQ(cleared.tags, original.tags);
  EXPECT_EQ(cleared.planPk, original.planPk);

  const SearchModel changed = original.copyWith({.keyword = "coffee", .includeChildren = true});
  EXPECT_EQ(changed.keyword, "coffee");
  EXPECT_TRUE(changed.includeChildren);
  EXPECT_TRUE(changed.includeDeleted);

  // The copied record is unchanged.
  EXPECT_EQ(original, sampleSearch());
}

TEST(SearchModelCopy, NoneIsIgnoredForAFieldThatMayNotBeNone) {
  const SearchModel original = sampleSearch();
  // The argument accepts std::nullopt even for a plain bool, so the call compiles; copyWith then
  // keeps the old true instead of resetting to false.
  const SearchModel copy = original.copyWith({.includeDeleted = std::nullopt});
  EXPECT_TRUE(copy.includeDeleted);
  EXPECT_EQ(copy, original);
}

TEST(SearchModelCopy, AnEmptyTagListIsNotNone) {
  // The empty list is a given value, so it replaces the two sample tags and leaves has_value()
  // true.
  const SearchModel emptied = sampleSearch().copyWith({.tags = std::vector<std::string>{}});
  ASSERT_TRUE(emptied.tags.has_value());
  EXPECT_TRUE(emptied.tags->empty());
  EXPECT_NE(emptied, sampleSearch().copyWith({.tags = std::nullopt}));
}

TEST(SettingsModelCopy, KeepsTheApiVersionCurrentAndClearsOptionalFields) {
  SettingsModel stale;
  stale.apiVersion = "jsonv0";
  stale.timezone = "Asia/Shanghai";
  stale.locale = "zh";

  // locale cannot be none, so clearing it is ignored and "zh" stays; timezone can, so it becomes
  // none.
  const SettingsModel copy = stale.copyWith({.locale = std::nullopt, .timezone = std::nullopt});
  // apiVersion was not passed to copyWith, yet the stale "jsonv0" is gone: copying stamps the
  // current version and does not carry the old one over.
  EXPECT_EQ(copy.apiVersion, "jsonv1");
  EXPECT_EQ(copy.locale, "zh");
  EXPECT_EQ(copy.timezone, std::nullopt);

  const SettingsModel moved = copy.copyWith({.latitude = 31.2, .longitude = 121.5});
  EXPECT_EQ(moved.location(), (std::array<double, 2>{31.2, 121.5}));
  // location() needs both coordinates: with the longitude cleared it returns none, although
  // latitude 31.2 is still set.
  EXPECT_EQ(moved.copyWith({.longitude = std::nullopt}).location(), std::nullopt);
}

TEST(PlanStateCopy, ClearsTheDiffAndKeepsTheRest) {
  const PlanState state{.status = PlanStatus::shouldOutput,
                        .needDel = true,
                        .diff = Json::parse(R"({"index": 2})"),
                        .code = 7,
                        .content = "text"};
  // diff is nullable and is cleared; code is not, so its std::nullopt is ignored and 7 stays.
  const PlanState copy = state.copyWith({.diff = std::nullopt, .code = std::nullopt});
  EXPECT_EQ(copy.diff, std::nullopt);
  EXPECT_EQ(copy.code, 7);
  EXPECT_EQ(copy.needDel, true);
  EXPECT_EQ(state.copyWith({.diff = Json::parse(R"({"index": 3})")}).diff->json()["index"], 3);
}

// ---- Equality and hash --------------------------------------------------------------------

TEST(RecordEquality, EveryFieldCountsAndEqualValuesHashAlike) {
  const SearchModel base = sampleSearch();
  EXPECT_EQ(base, sampleSearch());
  EXPECT_EQ(hashOfRecord(base), hashOfRecord(sampleSearch()));

  // Each variant changes exactly one of the six fields, so a field forgotten in the comparison or
  // in the hash makes its own case fail. A new field of SearchModel needs a variant here as well.
  const SearchModel variants[] = {
      base.copyWith({.keyword = "other"}),
      base.copyWith({.tags = std::vector<std::string>{"home"}}),
      base.copyWith({.planPk = UuidBytes::zero()}),
      base.copyWith({.includeDeleted = false}),
      base.copyWith({.pgrId = std::nullopt}),
      base.copyWith({.includeChildren = true}),
  };
  for (const SearchModel& variant : variants) {
    SCOPED_TRACE(variant.toString());
    EXPECT_NE(variant, base);
    // This asks more than the std::hash contract, under which unequal values may collide, so it
    // speaks for these sample values only.
    EXPECT_NE(hashOfRecord(variant), hashOfRecord(base));
  }
}

TEST(RecordEquality, ListsCompareInOrderAndNoneDiffersFromEmpty) {
  const SearchModel a{.tags = std::vector<std::string>{"a", "b"}};
  const SearchModel b{.tags = std::vector<std::string>{"b", "a"}};
  EXPECT_NE(a, b);
  EXPECT_EQ(a, (SearchModel{.tags = std::vector<std::string>{"a", "b"}}));
  EXPECT_NE(SearchModel{}, (SearchModel{.tags = std::vector<std::string>{}}));
  EXPECT_NE(hashOfRecord(SearchModel{}),
            hashOfRecord(SearchModel{.tags = std::vector<std::string>{}}));
}

TEST(RecordEquality, MapsCompareRegardlessOfKeyOrder) {
  // The keys differ in order at both levels, outer and inside style. ordered_json remembers
  // insertion order, so the record has to compare and hash diff without regard to it; equal
  // records with different hashes would be missed in a hash set.
  const PlanState a{.diff =
                        Json::parse(R"({"index": 2, "style": {"color": 1, "reminder": true}})")};
  const PlanState b{.diff =
                        Json::parse(R"({"style": {"reminder": true, "color": 1}, "index": 2})")};
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOfRecord(a), hashOfRecord(b));
  EXPECT_NE(a, PlanState{.diff = Json::parse(R"({"index": 3})")});
  EXPECT_NE(a, PlanState{});

  // The same rule one level up: tables differs in key order, and planStates holds a in one day and
  // its reordered twin b in the other.
  const NewScheduleAndState day1{.date = "2026-03-05",
                                 .planStates = {a, PlanState{}},
                                 .tables = Json::parse(R"({"dawn": "06:44", "dusk": "18:35"})")};
  const NewScheduleAndState day2{.date = "2026-03-05",
                                 .planStates = {b, PlanState{}},
                                 .tables = Json::parse(R"({"dusk": "18:35", "dawn": "06:44"})")};
  EXPECT_EQ(day1, day2);
  EXPECT_EQ(hashOfRecord(day1), hashOfRecord(day2));
  // The state list keeps its order.
  const NewScheduleAndState swapped{
      .date = "2026-03-05", .planStates = {PlanState{}, a}, .tables = day1.tables};
  EXPECT_NE(day1, swapped);
}

// ---- Text forms: one record of each shape -------------------------------------------------

TEST(RecordText, DefaultSearchModel) {
  EXPECT_EQ(SearchModel{}.toString(),
            "SearchModel(keyword: null, tags: null, planPk: null, includeDeleted: false, "
            "pgrId: null, includeChildren: false)");
}

TEST(RecordText, SearchModelWithListAndUuids) {
  EXPECT_EQ(sampleSearch().toString(),
            "SearchModel(keyword: tea, tags: [home, daily], "
            "planPk: 00010203-0405-0607-0809-0a0b0c0d0e0f, includeDeleted: true, "
            "pgrId: 00000000-0000-0000-0000-000000000000, includeChildren: false)");
}

TEST(RecordText, SettingsModelWithEnumRealsAndDateTime) {
  // separator is set to empty and colon is left unset, so the text shows nothing for the first and
  // null for the second. Whole reals keep a decimal, as in 31.0, and the date has a space where
  // the JSON form has a T.
  const SettingsModel settings = SettingsModel{}.copyWith({
      .themeMode = ThemeMode::dark,
      .timezone = "Asia/Shanghai",
      .latitude = 31.0,
      .longitude = 121.4737,
      .separator = "",
      .dayStartTime = DateTime::local(0, 1, 1, 6, 30),
  });
  EXPECT_EQ(settings.toString(),
            "SettingsModel(themeMode: ThemeMode.dark, themeColor: 4280391411, "
            "backgroundImage: null, backgroundImageDark: null, locale: , "
            "timezone: Asia/Shanghai, latitude: 31.0, longitude: 121.4737, serverUrl: builtin:, "
            "apiVersion: jsonv1, exportTaskMinTimeTakenMinutes: 3, logCleanupDays: 30, "
            "trashCleanupDays: 180, separator: , colon: null, "
            "dayStartTime: 0000-01-01 06:30:00.000)");
}

TEST(RecordText, ServerConfigOfTexts) {
  // The two fields left out are empty strings, not none, so they print as nothing after the colon.
  const ServerConfig config{.syncServerUrl = "https://sync.example", .syncServerAppId = "app"};
  EXPECT_EQ(config.toString(),
            "ServerConfig(syncServerUrl: https://sync.example, syncServerAppId: app, "
            "syncServerName: , accountServerUrl: )");
}

TEST(RecordText, DateLocaleNamesOfLists) {
  const DateLocaleNames names{.fullWeekdays = {"Monday", "Tuesday"}, .shortMonths = {"Jan"}};
  EXPECT_EQ(names.toString(),
            "DateLocaleNames(fullWeekdays: [Monday, Tuesday], shortWeekdays: [], "
            "shortestWeekdays: [], fullMonths: [], shortMonths: [Jan])");
}

TEST(RecordText, NestedRecordsAndMaps) {
  // Maps and lists inside a record print without quotes, so this text is for reading and cannot be
  // parsed back as JSON.
  const NewScheduleAndState day{
      .date = "2026-03-05T00:00:00+08:00",
      .planStates = {PlanState::beenHandledDefault(),
                     PlanState{.status = PlanStatus::catchException,
                               .needDel = false,
                               .diff = Json::parse(R"({"index": 2, "tag": ["a", "b"]})"),
                               .code = 1,
                               .content = "oops"}},
      .tables = Json::parse(R"({"dawn": "06:44", "ratio": 0.5})"),
  };
  EXPECT_EQ(day.toString(),
            "NewScheduleAndState(date: 2026-03-05T00:00:00+08:00, planStates: ["
            "PlanState(status: PlanStatus.beenHandled, needDel: null, diff: null, code: 0, "
            "content: ), "
            "PlanState(status: PlanStatus.catchException, needDel: false, "
            "diff: {index: 2, tag: [a, b]}, code: 1, content: oops)], "
            "tables: {dawn: 06:44, ratio: 0.5})");
}

// ---- Defaults -----------------------------------------------------------------------------

TEST(SettingsModel, DefaultIsWhatAnEmptyStoreLoads) {
  // Written out as the settings page and the export read them: a changed default shows here.
  EXPECT_EQ(SettingsModel{}.toJson().dump(),
            R"({"themeMode":"system","themeColor":4280391411,"backgroundImage":null,)"
            R"("backgroundImageDark":null,"locale":"","timezone":null,"latitude":null,)"
            R"("longitude":null,"serverUrl":"builtin:","apiVersion":"jsonv1",)"
            R"("exportTaskMinTimeTakenMinutes":3,"logCleanupDays":30,"trashCleanupDays":180,)"
            R"("separator":null,"colon":null,"dayStartTime":null})");
  EXPECT_EQ(SettingsModel{}.location(), std::nullopt);
}

TEST(SettingsModel, JsonFormNamesTheThemeModeAndWritesTheDayStartAsIsoText) {
  const SettingsModel settings = SettingsModel{}.copyWith({
      .themeMode = ThemeMode::dark,
      .themeColor = 0xFF000000U,
      .backgroundImage = std::string("/图片/light.png"),
      .timezone = std::string("Asia/Shanghai"),
      .latitude = 31.5,
      .longitude = -121.25,
      .separator = std::string(""),
      .dayStartTime = DateTime::local(0, 1, 1, 4, 30),
  });
  const Json json = settings.toJson();
  EXPECT_EQ(json.at("themeMode"), "dark");
  EXPECT_EQ(json.at("themeColor"), 0xFF000000U);
  EXPECT_EQ(json.at("backgroundImage"), "/图片/light.png");
  // at() throws for a missing key, so this also proves that an unset field is still written, as
  // null, and not left out.
  EXPECT_EQ(json.at("backgroundImageDark"), nullptr);
  EXPECT_EQ(json.at("timezone"), "Asia/Shanghai");
  EXPECT_EQ(json.at("latitude"), 31.5);
  EXPECT_EQ(json.at("longitude"), -121.25);
  // An empty separator is a choice, not an absent one.
  EXPECT_EQ(json.at("separator"), "");
  // Year 0 is padded to four digits, and the local time carries no zone suffix.
  EXPECT_EQ(json.at("dayStartTime"), "0000-01-01T04:30:00.000");
  EXPECT_EQ(json.size(), 16u);
}

TEST(PlanState, BeenHandledDefaultHasAnEmptyContent) {
  const PlanState state = PlanState::beenHandledDefault();
  EXPECT_EQ(state.status, PlanStatus::beenHandled);
  // needDel is none here, a third state apart from true and false.
  EXPECT_EQ(state.needDel, std::nullopt);
  EXPECT_EQ(state.diff, std::nullopt);
  EXPECT_EQ(state.code, 0);
  EXPECT_EQ(state.content, "");
}

}  // namespace
}  // namespace qm::model
