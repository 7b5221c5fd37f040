/*
 * Pins the spelling, order and numeric codes of the model's enumerations, and the functions that
 * turn stored text or JSON into members and back. A template walks a whole enumeration against a
 * literal list of names, while members used only at run time are checked one by one. The decoders
 * are told apart by their answer to unknown input: some give an empty optional, one falls back to
 * a fixed member, and others throw with an exact message. The tests share no state and may run in
 * any order.
 */
#include "model/enums.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/errors.h"
#include "model/planstatus.h"

namespace qm::model {
namespace {

using Json = nlohmann::ordered_json;

// The names as the database and the JSON files hold them, written out here rather than read from
// the code's own table: renaming, reordering or dropping a member must fail this test.
template <NamedEnum E>
void expectStoredNames(std::string_view type, std::initializer_list<std::string_view> expected) {
  // The trace names the enumeration, since failures for all of them come from the same lines of
  // this template.
  SCOPED_TRACE(std::string(type));
  EXPECT_EQ(EnumNames<E>::type, type);
  // A wrong count has to end the helper here, because the loop below would otherwise cast
  // positions that have no member. ASSERT returns from this helper only, so the enumerations after
  // it in the calling test are still checked.
  ASSERT_EQ(EnumNames<E>::names.size(), expected.size());
  std::size_t position = 0;
  for (const std::string_view name : expected) {
    // The position itself becomes the member, so the enumerators must be numbered from 0 without
    // gaps in the listed order. For SyncStatus, position 2 has to be `ignore`; swapping two
    // members fails even though both names still exist.
    const auto member = static_cast<E>(position++);
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(enumName(member), name);
    EXPECT_EQ(enumByName<E>(name), member);
    // The text form joins type and member with a dot, as in "TaskType.pTask".
    EXPECT_EQ(enumText(member), std::string(type) + "." + std::string(name));
  }
  EXPECT_EQ(enumByName<E>("no such member"), std::nullopt);
}

TEST(Enumerations, MembersHaveTheirStoredNamesInOrder) {
  expectStoredNames<AssignTarget>("AssignTarget", {"myself", "machine", "nobody"});
  expectStoredNames<AssignChannel>("AssignChannel", {"app", "web", "email", "api", "nothing"});
  expectStoredNames<SyncStatus>("SyncStatus", {"pending", "applied", "ignore", "conflict"});
  expectStoredNames<TaskType>("TaskType", {"pTask", "task"});
  expectStoredNames<ProgressDebtMode>("ProgressDebtMode",
                                      {"count", "time", "customInt", "customFloat"});
  expectStoredNames<ProgressDebtDirection>("ProgressDebtDirection", {"reverse", "forward"});
  expectStoredNames<ProgressLogReason>(
      "ProgressLogReason", {"taskDurationChanged", "taskDeleted", "taskCopied", "taskRestored",
                            "taskLink", "taskUnlink", "manualAdjust", "revert"});
  expectStoredNames<EasyTriggerPattern>(
      "EasyTriggerPattern", {"daily", "weekly", "monthly", "yearly", "whatIf", "outOfScope"});
  // The order matters twice here: a position in this list is also the numeric code checked further
  // down, so `shouldDelay` at position 2 has code 2.
  expectStoredNames<PlanStatus>("PlanStatus", {"beenHandled", "shouldOutput", "shouldDelay",
                                               "delayOutput", "catchException"});
}

TEST(Enumerations, RunningOnlyMembersAreNamedAsTheEditorsUseThem) {
  // Their order carries no meaning, so each name is checked on its own.
  const struct {
    // Holds the finished text rather than the member, because the rows come from different
    // enumeration types that could not share one column.
    std::string text;
    std::string expected;
  } cases[] = {
      {enumText(PeriodAttr::day), "PeriodAttr.day"},
      {enumText(PeriodAttr::year), "PeriodAttr.year"},
      {enumText(DraftType::ptask), "DraftType.ptask"},
      {enumText(DraftType::trigger), "DraftType.trigger"},
      {enumText(DateType::unspecified), "DateType.unspecified"},
      {enumText(DateType::future), "DateType.future"},
      {enumText(CommonPickerMode::whatIf), "CommonPickerMode.whatIf"},
      {enumText(WhichItem::progress), "WhichItem.progress"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected);
  }
}

// A near miss such as "Applied" gives an empty optional, not an exception, so the caller decides
// what an unknown status means.
TEST(SyncStatusByName, IsExactAndCaseSensitive) {
  EXPECT_EQ(syncStatusByName("applied"), SyncStatus::applied);
  EXPECT_EQ(syncStatusByName("conflict"), SyncStatus::conflict);
  EXPECT_EQ(syncStatusByName("Applied"), std::nullopt);
  EXPECT_EQ(syncStatusByName(""), std::nullopt);
  EXPECT_EQ(syncStatusByName("done"), std::nullopt);
}

// This lookup has no empty result: an unknown name becomes `manualAdjust`, and a caller cannot
// tell that apart from a stored "manualAdjust". One letter in the wrong case is enough, as
// "taskdeleted" shows.
TEST(ProgressLogReasonByName, FallsBackToManualAdjust) {
  EXPECT_EQ(progressLogReasonByName("revert"), ProgressLogReason::revert);
  EXPECT_EQ(progressLogReasonByName("taskLink"), ProgressLogReason::taskLink);
  EXPECT_EQ(progressLogReasonByName("taskdeleted"), ProgressLogReason::manualAdjust);
  EXPECT_EQ(progressLogReasonByName(""), ProgressLogReason::manualAdjust);
}

// One mode has two spellings, and each has its own lookup. They agree for `count` and `time` but
// not for the custom modes: `customInt` is "custom_int" in the column and "customInt" in JSON.
TEST(ProgressDebtMode, ColumnTextsDifferFromJsonNames) {
  const struct {
    ProgressDebtMode mode;
    const char* column;
    const char* json;
  } cases[] = {
      {ProgressDebtMode::count, "count", "count"},
      {ProgressDebtMode::time, "time", "time"},
      {ProgressDebtMode::customInt, "custom_int", "customInt"},
      {ProgressDebtMode::customFloat, "custom_float", "customFloat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(progressDebtModeToColumn(c.mode), c.column);
    EXPECT_EQ(progressDebtModeFromColumn(c.column), c.mode);
    EXPECT_EQ(enumName(c.mode), c.json);
  }
  EXPECT_EQ(enumText(ProgressDebtMode::customFloat), "ProgressDebtMode.customFloat");
  // A valid JSON name is still unknown as a column text, so mixing up the two lookups shows as an
  // empty result.
  EXPECT_EQ(progressDebtModeFromColumn("customFloat"), std::nullopt);
  EXPECT_EQ(progressDebtModeFromColumn("TIME"), std::nullopt);
}

// JSON null is a legal value meaning that nothing is set, so it gives an empty optional, while an
// unknown name throws.
TEST(AssignDecoding, NullIsNoneAndMemberNamesAreExact) {
  EXPECT_EQ(assignTargetFromJson(Json(nullptr)), std::nullopt);
  EXPECT_EQ(assignTargetFromJson(Json("machine")), AssignTarget::machine);
  EXPECT_EQ(assignChannelFromJson(Json(nullptr)), std::nullopt);
  EXPECT_EQ(assignChannelFromJson(Json("email")), AssignChannel::email);
}

// The message puts the rejected value in backquotes and then lists the names in member order. Text
// appears without its JSON quotes, so "robot" reads `robot`, and a number such as 5 is reported in
// the same form.
TEST(AssignDecoding, OtherValuesFailWithTheSupportedValues) {
  const struct {
    Json value;
    // Chooses the decoder for the row; one table serves both because they throw the same exception
    // type.
    bool target;
    const char* message;
  } cases[] = {
      {Json("robot"), true, "`robot` is not one of the supported values: myself, machine, nobody"},
      {Json("Myself"), true,
       "`Myself` is not one of the supported values: myself, machine, nobody"},
      {Json(5), true, "`5` is not one of the supported values: myself, machine, nobody"},
      {Json("fax"), false,
       "`fax` is not one of the supported values: app, web, email, api, nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      if (c.target) {
        (void)assignTargetFromJson(c.value);
      } else {
        (void)assignChannelFromJson(c.value);
      }
      // Reached only if the decoder accepted the value; without this line such a row would pass
      // unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(LimitExceptions, TextIsTheClassNameAndExceededLimit) {
  EXPECT_STREQ(PlanLimitExceededException().what(), "PlanLimitExceededException: exceeded limit");
  EXPECT_STREQ(ProgressLimitExceededException().what(),
               "ProgressLimitExceededException: exceeded limit");
}

TEST(PlanStatus, CodesAreFixedForTheWireAndStorage) {
  EXPECT_EQ(planStatusCode(PlanStatus::beenHandled), 0);
  EXPECT_EQ(planStatusCode(PlanStatus::shouldOutput), 1);
  EXPECT_EQ(planStatusCode(PlanStatus::shouldDelay), 2);
  EXPECT_EQ(planStatusCode(PlanStatus::delayOutput), 3);
  EXPECT_EQ(planStatusCode(PlanStatus::catchException), 4);
  // Every code must survive the way to a member and back: 3 becomes `delayOutput` and then 3
  // again.
  for (std::int64_t code = 0; code <= 4; ++code) {
    EXPECT_EQ(planStatusCode(planStatusFromValue(Json(code))), code);
  }
  EXPECT_EQ(enumText(PlanStatus::delayOutput), "PlanStatus.delayOutput");
}

TEST(PlanStatus, UnknownCodeFailsWithNoElement) {
  // All three are integers, so they count as well-formed but unknown and raise StateError, not
  // invalid_argument. 5 is one past the last code, -1 lies below the first, and the largest
  // unsigned value does not fit a signed 64-bit integer yet must fail in the same way.
  for (const Json& value : {Json(5), Json(-1), Json(std::numeric_limits<std::uint64_t>::max())}) {
    SCOPED_TRACE(value.dump());
    try {
      (void)planStatusFromValue(value);
      ADD_FAILURE() << "no failure";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "No element");
    }
  }
}

TEST(PlanStatus, NonIntegerFailsWithTheValue) {
  // Only JSON integers are taken as codes. 1.0 is refused although it is whole, because the
  // library stores it as a floating-point number, and "1" is refused because it is text.
  const std::pair<Json, const char*> cases[] = {
      {Json("1"), "Invalid PlanStatus value: 1"},
      {Json(1.0), "Invalid PlanStatus value: 1.0"},
      {Json(nullptr), "Invalid PlanStatus value: null"},
  };
  for (const auto& [value, message] : cases) {
    try {
      (void)planStatusFromValue(value);
      ADD_FAILURE() << "no failure for " << value.dump();
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace qm::model
