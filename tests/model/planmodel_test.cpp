/*
 * Checks how a plan definition is read from JSON, written back, copied and shown, and how the
 * stored records around it compare. Reading is strict about the kind of each value but not about
 * its range, which is left to validation. PlanModel::fromJson throws on a bad definition, whereas
 * parsePlanModelText turns the failure into a placeholder plan. Most tests start from one minimal
 * object and change a single key, so a failure points to that key.
 */
#include "model/planmodel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/errors.h"
#include "model/logger.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/tagsanddate.h"
#include "tests/support/deepjson.h"

namespace qm::model {
namespace {

// Holds the five keys a definition cannot do without. Tests take a fresh copy each time and may
// change it freely.
Json minimalPlan() {
  return Json::parse(R"({"desc":"Read","trigger":[],"tag":[],"off":false,"comment":""})");
}

// Absent optional keys are written as null and an absent assign is written with its defaults, so
// the text has the same keys whatever was read. The comparison is on text because key order and
// spacing matter as well as values.
TEST(PlanModel, MinimalObjectWritesAllEighteenKeysInOrderAsCompactText) {
  const PlanModel model = PlanModel::fromJson(minimalPlan());
  EXPECT_EQ(model.toJsonString(),
            R"({"desc":"Read","index":null,"trigger":[],"match":null,"tag":[],"at":null,)"
            R"("except":null,"delay_if":null,"active":null,"off":false,"start_if":null,)"
            R"("stop_if":null,"sleep":null,"del_if":null,"max_count":null,"style":null,)"
            R"("assign":{"to":"myself","via":"app","url":null,"data":null,"auth":null},)"
            R"("comment":""})");
  EXPECT_EQ(PlanModel::fromJson(model.toJson()), model);
  EXPECT_EQ(model, PlanModel::create(Json("Read")));
}

// The input is already in the written form, down to the null keys and the fraction in time_taken,
// so any change of order or number format shows up as a difference.
TEST(PlanModel, FullObjectRoundTripsByteForByte) {
  const std::string text =
      R"({"desc":["a","b"],"index":2,"trigger":[{"pattern":"DateRP","every":["Mon","Wed"],"on":null}],)"
      R"("match":"all","tag":["x"],"at":"sunset+30m","except":"Sat","delay_if":["a","b"],)"
      R"("active":true,"off":true,"start_if":null,"stop_if":"rain","sleep":3,"del_if":null,)"
      R"("max_count":5,"style":{"separator":"|","time_taken":"1:30:00.000000","color":4294901760,)"
      R"("show_in_banner":true,"reminder":false},"assign":{"to":"machine","via":"web",)"
      R"("url":"http://x","data":{"k":[1,2]},"auth":"t"},"comment":"c"})";
  EXPECT_EQ(PlanModel::fromJson(Json::parse(text)).toJsonString(), text);
}

TEST(PlanModel, ReadsNumbersByTruncationAndKeepsDescAsGiven) {
  Json json = minimalPlan();
  json["index"] = 2.9;
  json["sleep"] = -0.5;
  json["max_count"] = -1.5;
  json["desc"] = 42;
  const PlanModel model = PlanModel::fromJson(json);
  EXPECT_EQ(model.index, 2);
  EXPECT_EQ(model.sleep, 0);
  EXPECT_EQ(model.maxCount, -1);
  EXPECT_EQ(model.desc.json(), Json(42));
}

TEST(PlanModel, EachKeyOfTheWrongKindFailsTheReading) {
  struct Case {
    const char* key;
    Json value;  // null means: remove the key
  };
  // Removal is tried on the required keys. For index, 1e300 is a number but too large for the
  // integer field, so it fails like a wrong kind instead of being cut to fit.
  const Case cases[] = {
      {"desc", nullptr},
      {"tag", nullptr},
      {"tag", "x"},
      {"tag", Json::array({1})},
      {"trigger", nullptr},
      {"trigger", Json::array({1})},
      {"off", nullptr},
      {"off", "false"},
      {"comment", nullptr},
      {"index", "2"},
      {"index", 1e300},
      {"match", 1},
      {"at", true},
      {"active", "yes"},
      {"style", "bold"},
      {"assign", "me"},
      {"max_count", Json::object()},
  };
  for (const Case& c : cases) {
    Json json = minimalPlan();
    if (c.value.is_null()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.value;
    }
    EXPECT_THROW(PlanModel::fromJson(json), TypeError) << c.key << " = " << c.value.dump();
  }
}

TEST(PlanModel, AssignReadsDefaultsAndRefusesUnknownNamesWithTheSupportedList) {
  Json json = minimalPlan();
  json["assign"] = Json::object();
  EXPECT_EQ(PlanModel::fromJson(json).assign, Assign{});
  // The name app is a valid channel for via but not a target for to, so the two lists of names
  // must stay separate.
  json["assign"] = Json{{"to", "app"}};
  try {
    PlanModel::fromJson(json);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "`app` is not one of the supported values: myself, machine, nobody");
  }
  json["assign"] = Json{{"via", "fax"}};
  try {
    PlanModel::fromJson(json);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "`fax` is not one of the supported values: app, web, email, api, nothing");
  }
}

TEST(TagsAndDate, ReadsTextsAndListsAndWritesTheShortestForm) {
  struct Case {
    Json in;
    Json out;
  };
  // A one-item list is written as the bare text and an empty list as null, so writing does not
  // keep the exact shape that was read.
  const Case cases[] = {
      {"Sat", "Sat"},
      {Json::array(), nullptr},
      {Json::array({"Sat", "Sun"}), Json::array({"Sat", "Sun"})},
      {Json::array({"Sat"}), "Sat"},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Json json = minimalPlan();
    json["except"] = c.in;
    EXPECT_EQ(PlanModel::fromJson(json).toJson()["except"], c.out) << c.in.dump();
  }
  // A null pointer, meaning no value at all, reads as none, while an empty list reads as an empty
  // vector. The two differ in memory although both are written as null.
  EXPECT_EQ(tagsAndDateFromJson(nullptr), std::nullopt);
  EXPECT_EQ(tagsAndDateFromJson(&cases[1].in), std::vector<std::string>{});
  // A bad element and a bad outer type have separate messages. Both raise FormatException, unlike
  // the other keys of a wrong kind, which raise TypeError.
  for (const auto& [value, message] :
       {std::pair{Json::array({"a", 1}), "Invalid TagsAndDate list element"},
        std::pair{Json::array({nullptr}), "Invalid TagsAndDate list element"},
        std::pair{Json::object(), "Invalid TagsAndDate type"},
        std::pair{Json(3), "Invalid TagsAndDate type"}}) {
    Json json = minimalPlan();
    json["except"] = value;
    try {
      PlanModel::fromJson(json);
      FAIL() << value.dump();
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(StyleModel, ColourIsAnArgbIntegerAndOtherValuesAreNone) {
  Json json = minimalPlan();
  // 4294901760 is 0xFFFF0000: alpha 255, red 255, green 0 and blue 0. It does not fit a signed
  // 32-bit integer, hence the LL suffix.
  json["style"] = Json{{"color", 4294901760LL}};
  const PlanModel model = PlanModel::fromJson(json);
  ASSERT_TRUE(model.style && model.style->color);
  const Color red = *model.style->color;
  EXPECT_EQ(red.alpha(), 255);
  EXPECT_EQ(red.red(), 255);
  EXPECT_EQ(red.green(), 0);
  EXPECT_EQ(red.blue(), 0);
  EXPECT_EQ(model.toJson()["style"]["color"], Json(4294901760LL));
  for (const Json& other : {Json(1.5), Json("red"), Json(nullptr)}) {
    EXPECT_FALSE(colorFromJson(other)) << other.dump();
  }
  // A plain number is taken as whole seconds, so 90 is a minute and a half; the text form is the
  // one with hours, minutes and a fraction.
  json["style"] = Json{{"time_taken", 90}};
  EXPECT_EQ(PlanModel::fromJson(json).style->timeTaken, std::chrono::seconds(90));
}

TEST(ParsePlanModelText, UnreadableTextGivesThePlaceholderPlan) {
  // The texts fail at different stages: some are not JSON, some are JSON but no object, and one is
  // an object that lacks required keys. All of them must end in the same placeholder without an
  // exception.
  for (const char* text : {"[1,2]", "null", "not json", "{", R"({"desc":"x"})", ""}) {
    const PlanModel model = parsePlanModelText(text);
    EXPECT_EQ(model.desc.json(), Json("格式异常")) << text;
    EXPECT_TRUE(model.trigger.empty());
    EXPECT_TRUE(model.tag.empty());
    EXPECT_FALSE(model.off);
    EXPECT_EQ(model.comment, "");
    EXPECT_EQ(model.assign, Assign{});
  }
  EXPECT_EQ(parsePlanModelText(minimalPlan().dump()).behavior(), "Read");
}

TEST(ParsePlanModelText, TooDeepATextIsThePlaceholderPlanWithAWarning) {
  std::vector<std::string> warnings;
  // The sink is declared after the vector it captures by reference, so it is destroyed first and
  // cannot write to a vector that is gone.
  const ScopedLogSink sink([&](LogLevel level, std::string_view message) {
    if (level == LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  const auto withDesc = [](const std::string& desc) {
    return R"({"desc":)" + desc + R"(,"trigger":[],"tag":[],"off":false,"comment":"deep"})";
  };
  // The object around desc counts as one level, so 64 arrays make 65 levels, the smallest depth
  // refused. The far deeper texts must end the same way, each with one warning.
  for (const std::size_t depth : {std::size_t{64}, std::size_t{65581}, std::size_t{300000}}) {
    EXPECT_EQ(parsePlanModelText(withDesc(test::nestedArrays(depth))).desc.json(),
              Json("格式异常"));
  }
  ASSERT_EQ(warnings.size(), 3U);
  EXPECT_EQ(warnings[0], "Unreadable plan definition: it nests more than 64 levels deep");
  // The object and 63 arrays inside it make 64 levels: read.
  const PlanModel deepest = parsePlanModelText(withDesc(test::nestedArrays(63)));
  EXPECT_TRUE(deepest.desc.json().is_array());
  // The placeholder has an empty comment, so this text proves that the definition itself was read.
  EXPECT_EQ(deepest.comment, "deep");
  EXPECT_EQ(warnings.size(), 3U);
}

// The index counts from 1 and none means the first item. Past the end it wraps round: with three
// items, 5 falls on the second, "b". An empty list falls back to the comment, a desc that is
// neither text nor list gives a fixed error text, and an item that is not text is shown as compact
// JSON.
TEST(PlanModel, BehaviorPicksTheCurrentItem) {
  PlanModel model = PlanModel::create(Json::array({"a", "b", "c"}));
  EXPECT_EQ(model.behavior(), "a");
  model.index = 2;
  EXPECT_EQ(model.behavior(), "b");
  model.index = 5;
  EXPECT_EQ(model.behavior(), "b");
  model.desc = Json::array();
  model.comment = "fallback";
  EXPECT_EQ(model.behavior(), "fallback");
  model.desc = Json(7);
  EXPECT_EQ(model.behavior(), "error behavior");
  model.desc = Json::array({Json::object({{"k", 1}})});
  model.index = std::nullopt;
  EXPECT_EQ(model.behavior(), R"({"k":1})");
}

TEST(PlanModel, CopyKeepsOmittedFieldsClearsExplicitNoneAndCarriesActiveAndAssign) {
  PlanModel model = PlanModel::create(Json::array({"a", "b"}));
  model.index = 1;
  model.at = "08:00";
  model.active = true;
  model.assign.to = AssignTarget::machine;
  // Naming index with no value clears it, while at, which is not named, stays. The two must remain
  // distinguishable in the argument type.
  const PlanModel copy = model.copyWith({.index = std::nullopt, .comment = "c"});
  EXPECT_EQ(copy.index, std::nullopt);
  EXPECT_EQ(copy.at, "08:00");
  EXPECT_EQ(copy.comment, "c");
  EXPECT_EQ(copy.active, true);
  EXPECT_EQ(copy.assign.to, AssignTarget::machine);
  // A plan has a tag list at all times, so none here means leaving it alone rather than clearing
  // it.
  EXPECT_EQ(model.copyWith({.tag = std::nullopt}).tag, model.tag);
  EXPECT_EQ(model.copyWith({.except = std::vector<std::string>{}}).except,
            std::vector<std::string>{});
}

TEST(PlanModel, TextFormNamesEveryFieldInOrder) {
  const std::string text = PlanModel::create(Json("Read")).toString();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // does not scan the whole text.
  EXPECT_EQ(text.rfind("PlanModel(desc: Read, index: null, trigger: [], match: null, tag: [], ", 0),
            0U)
      << text;
  EXPECT_NE(text.find("assign: Assign(to: AssignTarget.myself, via: AssignChannel.app, "),
            std::string::npos)
      << text;
}

TEST(StoredPlanRecords, CreateAndDefaults) {
  const UuidBytes category = UuidBytes::random();
  const Plan plan = Plan::create(PlanModel::create(Json("x")), UuidBytes::zero(), 3, std::nullopt,
                                 std::nullopt, DateTime(), category);
  EXPECT_EQ(plan.seq, 3);
  EXPECT_EQ(plan.link, LinkModel{});
  EXPECT_EQ(plan.sync, SyncModel::initial());
  EXPECT_EQ(plan.category, category);
  EXPECT_FALSE(plan.deleted || plan.updatedAt || plan.timezone || plan.subs || plan.numberOfSubs);
  EXPECT_EQ(PlanCatg::empty().seq, 1);
  Plan parent = plan;
  Plan childA = plan.copyWith({.seq = 1});
  Plan childB = plan.copyWith({.seq = 2});
  // The copy is taken before subs is set, so the two plans differ in nothing but the order of
  // their children, and that order must count in equality.
  Plan other = parent;
  parent.subs = std::vector<Plan>{childA, childB};
  other.subs = std::vector<Plan>{childB, childA};
  EXPECT_NE(parent, other);
  EXPECT_EQ(parent.copyWith({}), parent);
  // Equal plans must give equal hashes, or lookups in unordered containers would miss them.
  EXPECT_EQ(std::hash<Plan>{}(parent.copyWith({})), std::hash<Plan>{}(parent));
}

}  // namespace
}  // namespace qm::model
