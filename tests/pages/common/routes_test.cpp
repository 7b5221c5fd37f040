/*
 * Checks how a location text becomes a page: it is split into path and decoded query, the path is
 * matched against registered patterns, and typed arguments are read from the match. The tests go
 * up through these layers, from parsing through single patterns to the whole table and the
 * parameter readers. Several write a location with a helper and read it back, so writer and reader
 * cannot drift apart unnoticed. No page is ever built; the factories only fill the table.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/enums.h"
#include "model/uuidbytes.h"
#include "pages/common/location.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"

namespace qm::pages {
namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// A factory that is present but makes no page. Registration refuses an empty function, so tests
// that only match still need a callable one.
RouteFactory nothing() {
  return [](RouteContext&, const RouteMatch&) -> QWidget* { return nullptr; };
}

// Every route of the application, as the page issues register them.
RouteTable everyRoute() {
  // A new table is filled on each call, so no test sees another's registrations. A repeated name
  // or pattern in the list would make add throw.
  RouteTable table;
  const std::pair<std::string_view, std::string_view> all[] = {
      {routes::kHomeName, routes::kHome},
      {routes::kMyTaskName, routes::kMyTask},
      {routes::kSearchName, routes::kSearch},
      {routes::kPlansName, routes::kPlans},
      {routes::kCategoryName, routes::kCategory},
      {routes::kPlanEditName, routes::kPlanEdit},
      {routes::kProgressName, routes::kProgress},
      {routes::kProgressEditName, routes::kProgressEdit},
      {routes::kProgressLogsName, routes::kProgressLogs},
      {routes::kSettingsName, routes::kSettings},
      {routes::kLicenseName, routes::kLicense},
  };
  for (const auto& [name, pattern] : all) {
    table.add(std::string(name), std::string(pattern), nothing());
  }
  return table;
}

// Sixteen distinct bytes from 0xF0 to 0xFF, so a shifted, swapped or lost byte would make the
// comparison fail.
model::UuidBytes sampleId() {
  std::vector<std::uint8_t> bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  }
  return model::UuidBytes(bytes);
}

// One location covers the parsing rules together: the part after # is dropped, %2F becomes a
// slash, a name without = gets an empty value, and + reads as a space. Order is kept, since the
// query is compared as a list of pairs.
TEST(LocationTest, SplitsThePathFromTheDecodedQuery) {
  const Location location =
      parseLocation("/progress/abc/logs?mode=custom_int&unit=km%2Fh&x&u=a+b#top");
  EXPECT_EQ(location.path, "/progress/abc/logs");
  EXPECT_EQ(location.query,
            (Query{{"mode", "custom_int"}, {"unit", "km/h"}, {"x", ""}, {"u", "a b"}}));
  EXPECT_EQ(location.queryValue("unit"), "km/h");
  // An absent name gives nullopt, which keeps it apart from a name present with an empty value,
  // such as x above.
  EXPECT_EQ(location.queryValue("absent"), std::nullopt);
}

// Malformed escapes pass through unchanged instead of failing: in "%zz%4" the first has no hex
// digits and the second only one. Valid escapes are joined as bytes, so three of them form one
// UTF-8 character.
TEST(LocationTest, APercentWithoutTwoHexDigitsStaysAsItIs) {
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(percentDecode("%E5%B0%8F"), "小");
}

TEST(LocationTest, TheFirstOfTwoEqualNamesCounts) {
  EXPECT_EQ(parseLocation("/p?mode=count&mode=time").queryValue("mode"), "count");
}

// The value holds a space, an ampersand and an equals sign, each of which would split or alter the
// query if written without escaping.
TEST(LocationTest, AWrittenQueryReadsBackTheSame) {
  const Query query{{"unit", "公里 & more=1"}, {"mode", "time"}};
  const std::string text = locationText("/progress/x/logs", query);
  EXPECT_EQ(text.find(' '), std::string::npos) << text;
  EXPECT_EQ(parseLocation(text), (Location{"/progress/x/logs", query}));
}

// A parameter stands for exactly one segment: "/progress/logs" has one too few and
// "/progress/a/b/logs" one too many. Decoding turns "a%20b" into "a b".
TEST(RoutePatternTest, ParametersTakeOneDecodedSegment) {
  const RoutePattern pattern("/progress/:progressId/logs");
  const auto params = pattern.match("/progress/a%20b/logs");
  ASSERT_TRUE(params);
  EXPECT_EQ(params->at("progressId"), "a b");
  EXPECT_FALSE(pattern.match("/progress/logs"));
  EXPECT_FALSE(pattern.match("/progress/a/b/logs"));
  EXPECT_FALSE(pattern.match("progress/a/logs"));
  EXPECT_TRUE(RoutePattern("/plans").match("/plans/")) << "a trailing slash is the same path";
  EXPECT_TRUE(RoutePattern("/").match("/"));
  EXPECT_FALSE(RoutePattern("/").match("/plans"));
}

// A pattern must start with a slash, and a parameter needs a name after its colon; both mistakes
// are caught on construction, not at the first match.
TEST(RoutePatternTest, RefusesPatternsItCannotMatch) {
  EXPECT_THROW(RoutePattern("plans"), std::invalid_argument);
  EXPECT_THROW(RoutePattern("/plan/:/edit"), std::invalid_argument);
}

// Matching ignores the query, yet the match keeps the full location, query included, for the page
// to read later.
TEST(RouteTableTest, MatchesEachLocationOfTheApplicationToItsRoute) {
  const RouteTable table = everyRoute();
  const std::string id = sampleId().toRouteId();
  const std::pair<std::string, std::string_view> cases[] = {
      {"/", routes::kHomeName},
      {"/my-task", routes::kMyTaskName},
      {"/search", routes::kSearchName},
      {"/plans", routes::kPlansName},
      {routes::categoryLocation(sampleId()), routes::kCategoryName},
      {routes::planEditLocation(sampleId()), routes::kPlanEditName},
      {"/progress", routes::kProgressName},
      {routes::progressEditLocation(sampleId()), routes::kProgressEditName},
      {"/progress/" + id + "/logs?mode=count", routes::kProgressLogsName},
      {"/settings", routes::kSettingsName},
      {"/settings/license", routes::kLicenseName},
  };
  for (const auto& [location, name] : cases) {
    const auto match = table.match(location);
    ASSERT_TRUE(match) << location;
    EXPECT_EQ(match->name, name) << location;
    EXPECT_EQ(match->location, location);
  }
  // A path must match a pattern as a whole: "/plan/" with an id but without "/edit" finds no
  // route.
  EXPECT_FALSE(table.match("/nowhere"));
  EXPECT_FALSE(table.match("/plan/" + id));
}

// Neither the root nor a parent path counts as having a page just because a longer path below it
// is registered.
TEST(RouteTableTest, ALocationWithoutARegisteredPageHasNone) {
  RouteTable table;
  table.add("license", "/settings/license", nothing());
  EXPECT_TRUE(table.hasPage("/settings/license"));
  EXPECT_FALSE(table.hasPage("/"));
  EXPECT_FALSE(table.hasPage("/settings"));
}

// Name and pattern are each unique on their own, and a factory is required. The final size shows
// that a refused add leaves nothing behind.
TEST(RouteTableTest, ANameOrPatternIsRegisteredOnce) {
  RouteTable table;
  table.add("plans", "/plans", nothing());
  EXPECT_THROW(table.add("plans", "/other", nothing()), std::invalid_argument);
  EXPECT_THROW(table.add("other", "/plans", nothing()), std::invalid_argument);
  EXPECT_THROW(table.add("empty", "/empty", {}), std::invalid_argument);
  EXPECT_EQ(table.size(), 1U);
}

TEST(RouteParametersTest, TheCategoryPathTakesAnyIdAndItsPageReadsNone) {
  // The plans page of a category shows the category the menu chose: the path's id is neither
  // read nor checked, so even an id that is no id opens the page.
  const RouteTable table = everyRoute();
  for (const std::string& location :
       {routes::categoryLocation(sampleId()), std::string("/category/not-an-id"),
        std::string("/category/x")}) {
    const auto match = table.match(location);
    ASSERT_TRUE(match) << location;
    EXPECT_EQ(match->name, routes::kCategoryName);
  }
}

// A wrong id does not stop the route from matching; it only makes the parameter read as nullopt,
// so a page has to handle that case.
TEST(RouteParametersTest, AnIdIsReadOnlyFromTheRouteFormOfSixteenBytes) {
  const RouteTable table = everyRoute();
  // The match is dereferenced unchecked, so this helper may only be given locations that some
  // route matches.
  const auto id = [&](const std::string& location) {
    return routes::idParameter(*table.match(location), "planPk");
  };
  EXPECT_EQ(id(routes::planEditLocation(sampleId())), sampleId());
  EXPECT_EQ(sampleId().toRouteId().size(), 22U);
  const std::string shortId = "/plan/" + sampleId().toRouteId().substr(0, 20) + "/edit";
  const std::string longId = "/plan/" + sampleId().toRouteId() + "AAAA/edit";
  // Has the correct length of 22 characters, so only the asterisk can be the reason for refusal;
  // the two ids above fail by length instead.
  const std::string badCharacters = "/plan/" + std::string(21, 'A') + "*/edit";
  for (const std::string& location :
       {shortId, longId, badCharacters, std::string("/plan/x/edit")}) {
    EXPECT_EQ(id(location), std::nullopt) << location;
  }
  // A route that has no such parameter gives nullopt rather than an error.
  EXPECT_EQ(routes::idParameter(*table.match("/plans"), "planPk"), std::nullopt);
}

// A query appended to the logs path and the mode and unit it should yield; nullopt means no unit
// was given.
struct LogsCase {
  const char* query;
  model::ProgressDebtMode mode;
  std::optional<std::string> unit;
};

// A missing or unknown mode falls back to time, and spelling is exact: "customInt" and "COUNT" are
// both unknown. An empty "unit=" gives an empty text, while leaving the name out gives nullopt.
TEST(RouteParametersTest, TheLogQueryGivesTheModeAndTheUnit) {
  const RouteTable table = everyRoute();
  const LogsCase cases[] = {
      {"", model::ProgressDebtMode::time, std::nullopt},
      {"?mode=time", model::ProgressDebtMode::time, std::nullopt},
      {"?mode=custom_int&unit=pages", model::ProgressDebtMode::customInt, "pages"},
      {"?mode=custom_float&unit=km", model::ProgressDebtMode::customFloat, "km"},
      {"?mode=count", model::ProgressDebtMode::count, std::nullopt},
      {"?mode=customInt", model::ProgressDebtMode::time, std::nullopt},
      {"?mode=COUNT&unit=", model::ProgressDebtMode::time, ""},
      {"?unit=%E9%A1%B5", model::ProgressDebtMode::time, "页"},
  };
  const std::string path = "/progress/" + sampleId().toRouteId() + "/logs";
  for (const LogsCase& c : cases) {
    const auto arguments = routes::progressLogsArguments(*table.match(path + c.query));
    EXPECT_EQ(arguments.account, sampleId()) << c.query;
    EXPECT_EQ(arguments.mode, c.mode) << c.query;
    EXPECT_EQ(arguments.unit, c.unit) << c.query;
  }
}

// Four modes, each with and without a unit, make eight round trips. The unit contains a slash, a
// space and non-ASCII letters, so it survives only if it is escaped when written and decoded when
// read.
TEST(RouteParametersTest, TheLogLocationWritesWhatTheRouteReads) {
  const RouteTable table = everyRoute();
  for (const auto mode :
       {model::ProgressDebtMode::count, model::ProgressDebtMode::time,
        model::ProgressDebtMode::customInt, model::ProgressDebtMode::customFloat}) {
    for (const std::optional<std::string>& unit :
         {std::optional<std::string>(), std::optional<std::string>("km/h 公里")}) {
      const std::string location = routes::progressLogsLocation(sampleId(), mode, unit);
      const auto arguments = routes::progressLogsArguments(*table.match(location));
      EXPECT_EQ(arguments.account, sampleId()) << location;
      EXPECT_EQ(arguments.mode, mode) << location;
      EXPECT_EQ(arguments.unit, unit) << location;
    }
  }
}

}  // namespace
}  // namespace qm::pages
