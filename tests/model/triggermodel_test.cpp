/*
 * Pins how a trigger, a union of four kinds told apart by its "pattern" key, is read from JSON,
 * written back, compared, printed and dispatched. Bad input to fromJson ends in one of three
 * exception types, and the tests keep them apart. The later tests build values with one factory
 * per kind and hand them to when or maybeWhenPeriodic, which pass the fields of the kind held to
 * the matching callable.
 */
#include "model/triggermodel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/errors.h"

namespace qm::model {
namespace {

TEST(TriggerModel, ReadsEachKindAndWritesEveryKeyInOrder) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The output is compared as text, so key order counts and an optional key left out of the input
  // must come back as null. An "every" given as one string stays a string, an empty list becomes
  // null, and the unknown key "extra" is dropped.
  const Case cases[] = {
      {R"({"pattern":"DateRP","every":["Mon","Wed"]})",
       R"({"pattern":"DateRP","every":["Mon","Wed"],"on":null})"},
      {R"({"pattern":"DateRP","every":"day"})", R"({"pattern":"DateRP","every":"day","on":null})"},
      {R"({"pattern":"DateRP","every":[]})", R"({"pattern":"DateRP","every":null,"on":null})"},
      {R"({"pattern":"AdvancedRP","every":"3day"})",
       R"({"pattern":"AdvancedRP","from":null,"every":"3day","on":null,"last":null})"},
      {R"({"pattern":"DependP","if":"gym","extra":1})",
       R"({"pattern":"DependP","if":"gym","after":null,"before":null})"},
      {R"({"pattern":"DynCheckP","ask":{"about":"github_release","that":{"repo":"a/b"},"last_value":"v1"}})",
       R"({"pattern":"DynCheckP","ask":{"about":"github_release","that":{"repo":"a/b"},"last_value":"v1"}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TriggerModel::fromJson(Json::parse(c.in)).toJson().dump(), c.out) << c.in;
  }
}

TEST(TriggerModel, AnUnknownOrMissingPatternFailsWithTheFourLineUnionError) {
  struct Case {
    const char* in;
    const char* shown;
  };
  // The pattern is matched with its case, so "dateRP" is unknown although "DateRP" is a kind. A
  // missing key and an explicit null are reported alike as null, and a number appears in its JSON
  // form.
  for (const Case& c : {Case{R"({"pattern":"dateRP"})", "dateRP"}, Case{R"({})", "null"},
                        Case{R"({"pattern":null})", "null"}, Case{R"({"pattern":3})", "3"}}) {
    try {
      TriggerModel::fromJson(Json::parse(c.in));
      // Reached only when fromJson returns instead of throwing. FAIL also leaves the test, so
      // later cases do not run.
      FAIL() << c.in;
    } catch (const JsonReadException& e) {
      EXPECT_EQ(e.key(), "pattern");
      EXPECT_EQ(e.className(), "TriggerModel");
      EXPECT_EQ(std::string(e.what()), std::string("JsonReadException\n"
                                                   "Could not create `TriggerModel`.\n"
                                                   "There is a problem with \"pattern\".\n"
                                                   "Invalid union type \"") +
                                           c.shown + "\"!");
    }
  }
}

TEST(TriggerModel, RequiredKeysOfEachKindMustBePresent) {
  // The first four inputs lack a required key: "every", "if", "ask", and "last_value" inside
  // "ask". The last two have their keys but with the wrong JSON type, a list for "that" and a
  // number for "on".
  for (const char* in : {R"({"pattern":"AdvancedRP"})", R"({"pattern":"DependP","after":"2d"})",
                         R"({"pattern":"DynCheckP"})",
                         R"({"pattern":"DynCheckP","ask":{"about":"github_release","that":{}}})",
                         R"({"pattern":"DynCheckP","ask":{"about":"x","that":[],"last_value":""}})",
                         R"({"pattern":"AdvancedRP","every":"day","on":3})"}) {
    EXPECT_THROW(TriggerModel::fromJson(Json::parse(in)), TypeError) << in;
  }
  // A wrong element inside a list is a different error from a wrong or missing field.
  EXPECT_THROW(TriggerModel::fromJson(Json::parse(R"({"pattern":"DateRP","every":[1]})")),
               FormatException);
}

TEST(TriggerModel, EqualityCountsTheKindAndTellsNoneFromEmpty) {
  // In memory an absent list and an empty one are different values, even though an empty "every"
  // read from JSON is written back as null.
  EXPECT_NE(TriggerModel::dateRP(std::nullopt), TriggerModel::dateRP(std::vector<std::string>{}));
  EXPECT_EQ(TriggerModel::dateRP(std::vector<std::string>{"Mon"}),
            TriggerModel::dateRP(std::vector<std::string>{"Mon"}));
  // Both hold the same text, so only the kind can make them differ.
  EXPECT_NE(TriggerModel::advancedRP("3day"), TriggerModel::dependP("3day"));
  // The two "that" objects differ only in key order, which equality ignores; the hashes must then
  // agree too, or equal triggers would land in different buckets of a hash container.
  AskModel a{.about = "github_release", .that = Json::parse(R"({"x":1,"y":2})"), .lastValue = ""};
  AskModel b{.about = "github_release", .that = Json::parse(R"({"y":2,"x":1})"), .lastValue = ""};
  EXPECT_EQ(TriggerModel::dynCheckP(a), TriggerModel::dynCheckP(b));
  EXPECT_EQ(std::hash<TriggerModel>{}(TriggerModel::dynCheckP(a)),
            std::hash<TriggerModel>{}(TriggerModel::dynCheckP(b)));
}

TEST(TriggerModel, WhenHandsEachKindItsFieldsAndTextFormsNameTheKind) {
  const auto kindOf = [](const TriggerModel& t) {
    // The callables are given in the order advanced, date, depend, dynamic check. The generic ones
    // accept any field list, so swapping two of them would still compile and only the returned
    // text would show it.
    return t.when([](auto&&...) { return std::string("advanced"); },
                  [](auto&&...) { return std::string("date"); },
                  [](const std::string&, const std::string& ifValue, auto&&...) {
                    return "depend " + ifValue;
                  },
                  [](auto&&...) { return std::string("dyn"); });
  };
  EXPECT_EQ(kindOf(TriggerModel::advancedRP("month")), "advanced");
  EXPECT_EQ(kindOf(TriggerModel::dateRP(std::vector<std::string>{"day"})), "date");
  EXPECT_EQ(kindOf(TriggerModel::dependP("gym")), "depend gym");
  EXPECT_EQ(kindOf(TriggerModel::dynCheckP({})), "dyn");
  EXPECT_EQ(TriggerModel::dateRP(std::vector<std::string>{"Mon"}).toString(),
            "TriggerModel.dateRP(pattern: DateRP, every: [Mon], on: null)");
  EXPECT_EQ(TriggerModel::dependP("gym", "2d").toString(),
            "TriggerModel.dependP(pattern: DependP, ifValue: gym, after: 2d, before: null)");
  EXPECT_EQ(AskModel{.about = "a"}.toString(), "AskModel(about: a, that: {}, lastValue: )");
}

TEST(TriggerModel, MaybeWhenPeriodicAnswersOnlyForTheCalendarKinds) {
  const auto advanced = [](const std::string&, const std::optional<std::string>& from,
                           const std::string& every, const std::optional<std::string>& on,
                           const std::optional<std::string>& last) {
    return every + "/" + from.value_or("-") + "/" + on.value_or("-") + "/" + last.value_or("-");
  };
  const auto date = [](const std::string&, const std::optional<std::vector<std::string>>& every,
                       const std::optional<std::vector<std::string>>& on) {
    // For {"Mon", "Fri"} with no "on" this gives "date 2 0"; an absent list counts as 0.
    return "date " + std::to_string(every ? every->size() : 0) + " " +
           std::to_string(on ? on->size() : 0);
  };
  // withDate is the result when both callables are passed, withoutDate when only the advanced one
  // is. A date trigger then gives none, as the depend and dynamic check kinds do either way.
  const struct {
    TriggerModel trigger;
    std::optional<std::string> withDate;
    std::optional<std::string> withoutDate;
  } cases[] = {
      {TriggerModel::advancedRP("2week", "2024-01-01", "Tues"), "2week/2024-01-01/Tues/-",
       "2week/2024-01-01/Tues/-"},
      {TriggerModel::advancedRP("month", std::nullopt, std::nullopt, "1d"), "month/-/-/1d",
       "month/-/-/1d"},
      {TriggerModel::dateRP(std::vector<std::string>{"Mon", "Fri"}), "date 2 0", std::nullopt},
      {TriggerModel::dependP("gym", "2d"), std::nullopt, std::nullopt},
      {TriggerModel::dynCheckP({}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trigger.toString());
    EXPECT_EQ(c.trigger.maybeWhenPeriodic(advanced, date), c.withDate);
    EXPECT_EQ(c.trigger.maybeWhenPeriodic(advanced), c.withoutDate);
  }
}

}  // namespace
}  // namespace qm::model
