/*
 * Pins the exact JSON text, copy rules and starting values of two progress records, the account
 * and the log entry. The account tests mostly start from one sample built by account() and vary it
 * through copyWith, so a change to that sample reaches the tests that use it. Both records are
 * compared as whole dumped strings, which makes key order and null forms part of what is checked.
 * The two differ in units: the account writes its duration in milliseconds, the log writes its
 * delta in microseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/progressdebtmodel.h"
#include "model/taskpgrlogmodel.h"
#include "tests/support/uuids.h"

namespace qm::model {
namespace {

using test::countingUuid;

// The factory leaves uuid and intValue empty, so copyWith fills them in. Duration counts
// microseconds: 1500 is 1.5 ms, which the JSON shows cut to 1.
ProgressDebtModel account() {
  ProgressDebtModel model =
      newProgressAccountModel(ProgressDebtMode::customInt, "Reading", 64, SyncModel::initial());
  return model.copyWith({.uuid = countingUuid(), .duration = Duration(1500), .intValue = 3});
}

TEST(ProgressDebtModelJson, WritesFifteenKeysInOrderWithMillisecondDuration) {
  // createdAt below is a local time, so the zone is fixed before it is built. Its text carries no
  // zone suffix.
  const ScopedLocalZone local("UTC");
  ProgressDebtModel model = account();
  model.unit = "pages";
  model.createdAt = DateTime::local(2025, 3, 1, 8);
  EXPECT_EQ(
      model.toJson().dump(),
      R"({"uuid":"AAECAwQFBgcICQoLDA0ODw==","name":"Reading","desc":"","duration":1,)"
      R"("unit":"pages","mode":"customInt","intValue":3,"floatValue":null,)"
      R"("direction":"reverse","seq":64,"deleted":false,"times":0,)"
      R"("createdAt":"2025-03-01T08:00:00.000","updatedAt":null,)"
      R"("sync":{"version":0,"syncStatus":"pending","lastModifiedBy":"","enableSync":true}})");
}

TEST(ProgressDebtModelJson, DurationTruncatesTowardZeroAndNamesAreMemberNames) {
  struct Case {
    std::int64_t micros;
    std::int64_t millis;
  };
  // Rounding down would turn -1500 into -2 and -999 into -1; cutting toward zero gives -1 and 0.
  for (const Case c :
       {Case{1500, 1}, Case{-1500, -1}, Case{999, 0}, Case{-999, 0}, Case{90'000'000, 90'000}}) {
    const ProgressDebtModel model = account().copyWith({.duration = Duration(c.micros)});
    EXPECT_EQ(model.toJson()["duration"], c.millis) << c.micros;
  }
  const ProgressDebtModel model = account().copyWith({.mode = ProgressDebtMode::customFloat,
                                                      .floatValue = 2.5,
                                                      .direction = ProgressDebtDirection::forward});
  EXPECT_EQ(model.toJson()["mode"], "customFloat");
  EXPECT_EQ(model.toJson()["floatValue"], 2.5);
  EXPECT_EQ(model.toJson()["direction"], "forward");
  // A missing uuid is written as the text "null", while a missing unit or floatValue is JSON null.
  EXPECT_EQ(ProgressDebtModel{}.toJson()["uuid"], "null");
}

TEST(ProgressDebtModel, ANewAccountHasNoValuesRatherThanZeros) {
  const SyncModel sync{.version = 0, .syncStatus = SyncStatus::pending};
  const ProgressDebtModel model = newProgressAccountModel(ProgressDebtMode::count, "Runs", 5, sync);
  EXPECT_EQ(model.uuid, std::nullopt);
  EXPECT_EQ(model.name, "Runs");
  EXPECT_EQ(model.desc, "");
  EXPECT_EQ(model.duration, Duration::zero());
  EXPECT_EQ(model.unit, std::nullopt);
  EXPECT_EQ(model.mode, ProgressDebtMode::count);
  EXPECT_EQ(model.intValue, std::nullopt);
  EXPECT_EQ(model.floatValue, std::nullopt);
  EXPECT_EQ(model.direction, ProgressDebtDirection::reverse);
  EXPECT_EQ(model.seq, 5);
  EXPECT_FALSE(model.deleted);
  EXPECT_EQ(model.times, 0);
  EXPECT_EQ(model.createdAt, std::nullopt);
  EXPECT_EQ(model.updatedAt, std::nullopt);
  EXPECT_EQ(model.sync, sync);
  EXPECT_EQ(newProgressAccountModel(countingUuid(), ProgressDebtMode::count, "Runs", 5, sync).uuid,
            countingUuid());
}

TEST(ProgressDebtModel, CopyClearsUuidAndValuesOnlyWhenAskedAndCarriesTheRest) {
  ProgressDebtModel model = account();
  model.unit = "pages";
  model.deleted = true;
  EXPECT_EQ(model.copyWith({}), model);
  // Passing std::nullopt clears a nullable field, while leaving it out, as with unit and deleted
  // here, keeps the old value.
  const ProgressDebtModel cleared =
      model.copyWith({.uuid = std::nullopt, .intValue = std::nullopt, .times = 4});
  EXPECT_EQ(cleared.uuid, std::nullopt);
  EXPECT_EQ(cleared.intValue, std::nullopt);
  EXPECT_EQ(cleared.times, 4);
  EXPECT_EQ(cleared.unit, "pages");
  EXPECT_TRUE(cleared.deleted);
  EXPECT_NE(cleared, model);
}

TEST(TaskPgrLogModelJson, WritesMicrosecondDeltaAndCreatedAtAsText) {
  const TaskPgrLogModel log{.uuid = countingUuid(),
                            .progressId = countingUuid(16),
                            .delta4duration = Duration(1500),
                            .delta4int = std::nullopt,
                            .delta4float = -0.5,
                            .delta4times = -1,
                            .reason = ProgressLogReason::taskDeleted,
                            .revertedLogId = std::nullopt,
                            .relatedTaskId = countingUuid(32),
                            .createdAt = 1740787200123};
  EXPECT_EQ(log.toJson().dump(),
            R"({"uuid":"AAECAwQFBgcICQoLDA0ODw==","progressId":"EBESExQVFhcYGRobHB0eHw==",)"
            R"("delta4duration":1500,"delta4int":null,"delta4float":-0.5,"delta4times":-1,)"
            R"("reason":"taskDeleted","revertedLogId":"null",)"
            R"("relatedTaskId":"ICEiIyQlJicoKSorLC0uLw==","createdAt":"1740787200123"})");
  // createdAt is a number in the record but quoted text in the JSON, so a reader must parse it
  // back.
  EXPECT_TRUE(log.toJson()["createdAt"].is_string());
  EXPECT_EQ(log, log);
  EXPECT_NE(log, TaskPgrLogModel{});
  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(log.toString().rfind("TaskPgrLogModel(uuid: ", 0), 0U);
}

}  // namespace
}  // namespace qm::model
