/*
 * Fixes the JSON form of Plan, PlanCatg, LinkModel and SyncModel, and for the last two also
 * reading it back. Key order and the form of a missing value are part of what is checked: missing
 * ids become the text "null", other missing values JSON null. Reading is lenient about absent or
 * null values, which turn into no link or the initial sync state, while bad id texts and sync
 * values of the wrong kind throw. Plans come from plainPlan, whose id argument keeps parents and
 * children apart.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/errors.h"
#include "model/linkmodel.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/syncmodel.h"
#include "tests/support/uuids.h"

namespace qm::model {
namespace {

using test::countingUuid;

// items() walks the object in its stored order, so the result can be compared with the expected
// key order and not just the key set.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

// The uuid bytes count up from id, so 0, 16 and 32 give ids that share no byte. createdAt is in
// UTC, which makes its text end in Z.
Plan plainPlan(std::uint8_t id) {
  Plan plan = Plan::create(PlanModel::create(Json("Read")), countingUuid(id), 7);
  plan.createdAt = DateTime::utc(2025, 3, 1, 8, 30, 0, 250);
  return plan;
}

// ---- Plan -------------------------------------------------------------------------------

TEST(PlanJson, WritesTwelveKeysInFieldOrderWithNullForms) {
  const Plan plan = plainPlan(0);
  const Json json = plan.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"model", "uuid", "seq", "link", "deleted",
                                                    "updatedAt", "createdAt", "category",
                                                    "timezone", "sync", "numberOfSubs", "subs"}));
  EXPECT_EQ(json["model"], plan.model.toJson());
  EXPECT_EQ(json["uuid"], "AAECAwQFBgcICQoLDA0ODw==");
  EXPECT_EQ(json["seq"], 7);
  // A plan without links still writes the link object, with the text "null" for both ids.
  EXPECT_EQ(json["link"].dump(), R"({"parent_id":"null","progress_id":"null"})");
  EXPECT_EQ(json["deleted"], false);
  EXPECT_TRUE(json["updatedAt"].is_null());
  EXPECT_EQ(json["createdAt"], "2025-03-01T08:30:00.250Z");
  // A missing category is the four-letter text, not JSON null.
  EXPECT_EQ(json["category"], "null");
  EXPECT_TRUE(json["timezone"].is_null());
  EXPECT_EQ(json["sync"].dump(),
            R"({"version":0,"syncStatus":"pending","lastModifiedBy":"","enableSync":true})");
  // No children were attached, so both are null; that is not the same as 0 and an empty list.
  EXPECT_TRUE(json["numberOfSubs"].is_null());
  EXPECT_TRUE(json["subs"].is_null());
}

TEST(PlanJson, AttachedChildrenAreWrittenAsPlanObjectsAndCounted) {
  Plan parent = plainPlan(0).copyWith({.category = countingUuid(40), .timezone = "Asia/Shanghai"});
  // copyWithSubs returns a new plan and fills numberOfSubs from the list, here 2; the caller does
  // not set the count.
  parent = parent.copyWithSubs({plainPlan(16), plainPlan(32)});
  EXPECT_EQ(parent.numberOfSubs, 2);

  const Json json = parent.toJson();
  EXPECT_EQ(json["category"], countingUuid(40).toJson());
  EXPECT_EQ(json["timezone"], "Asia/Shanghai");
  EXPECT_EQ(json["numberOfSubs"], 2);
  ASSERT_TRUE(json["subs"].is_array());
  ASSERT_EQ(json["subs"].size(), 2U);
  EXPECT_EQ(json["subs"][1], plainPlan(32).toJson());
}

TEST(PlanEquality, ChildOrderCounts) {
  const Plan parent = plainPlan(0);
  const Plan ab = parent.copyWithSubs({plainPlan(16), plainPlan(32)});
  const Plan ba = parent.copyWithSubs({plainPlan(32), plainPlan(16)});
  EXPECT_NE(ab, ba);
  // The children are built anew here, so equality and hash must go by value, not by address.
  EXPECT_EQ(ab, parent.copyWithSubs({plainPlan(16), plainPlan(32)}));
  EXPECT_EQ(std::hash<Plan>{}(ab),
            std::hash<Plan>{}(parent.copyWithSubs({plainPlan(16), plainPlan(32)})));
}

// ---- PlanCatg ---------------------------------------------------------------------------

TEST(PlanCatgJson, WritesSevenKeysInOrder) {
  const PlanCatg category{.uuid = countingUuid(),
                          .name = "工作",
                          .desc = "d",
                          .seq = 3,
                          .closed = true,
                          .deleted = false,
                          .sync = SyncModel{.version = 2,
                                            .syncStatus = SyncStatus::conflict,
                                            .lastModifiedBy = "peer",
                                            .enableSync = false}};
  EXPECT_EQ(category.toJson().dump(),
            R"({"uuid":"AAECAwQFBgcICQoLDA0ODw==","name":"工作","desc":"d","seq":3,)"
            R"("closed":true,"deleted":false,"sync":{"version":2,"syncStatus":"conflict",)"
            R"("lastModifiedBy":"peer","enableSync":false}})");
}

TEST(PlanCatgJson, TheUncategorisedCategoryHasSeqOne) {
  const PlanCatg empty = PlanCatg::empty();
  EXPECT_EQ(empty.seq, 1);
  EXPECT_TRUE(empty.uuid.isZero());
  EXPECT_EQ(empty.sync, SyncModel::initial());
  // The zero id is written in base64 like a real value, not as "null"; LinkModel reads the same
  // text as no link.
  EXPECT_EQ(empty.toJson()["uuid"], "AAAAAAAAAAAAAAAAAAAAAA==");
}

// ---- LinkModel --------------------------------------------------------------------------

TEST(LinkModelJson, ANoneLinkWritesNullTextsAndReadsBackAsNone) {
  const LinkModel none{};
  const Json json = none.toJson();
  EXPECT_EQ(json.dump(), R"({"parent_id":"null","progress_id":"null"})");
  EXPECT_EQ(LinkModel::fromJson(json), none);

  const LinkModel both{.parentId = countingUuid(), .progressId = countingUuid(16)};
  EXPECT_EQ(LinkModel::fromJson(both.toJson()), both);
}

TEST(LinkModelJson, EveryFormOfAMissingIdReadsAsNoLink) {
  // A missing key, JSON null, an empty text, the text "null", the zero id as text or as bytes, and
  // a plain number all end as no link. A stored zero id therefore cannot be told from none after
  // reading.
  const Json cases[] = {
      Json::parse(R"({})"),
      Json::parse(R"({"parent_id":null,"progress_id":null})"),
      Json::parse(R"({"parent_id":"","progress_id":""})"),
      Json::parse(R"({"parent_id":"null","progress_id":"null"})"),
      Json::parse(
          R"({"parent_id":"AAAAAAAAAAAAAAAAAAAAAA==","progress_id":"AAAAAAAAAAAAAAAAAAAAAA=="})"),
      Json::parse(R"({"parent_id":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"progress_id":7})"),
  };
  for (const Json& json : cases) {
    SCOPED_TRACE(json.dump());
    const LinkModel link = LinkModel::fromJson(json);
    EXPECT_EQ(link.parentId, std::nullopt);
    EXPECT_EQ(link.progressId, std::nullopt);
  }
}

TEST(LinkModelJson, ByteListsAndBase64TextsGiveTheirIds) {
  // Bytes 0 to 15 as a list and AAECAwQFBgcICQoLDA0ODw== are the same id; toJson writes the base64
  // form.
  const Json json = Json::parse(
      R"({"parent_id":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"progress_id":"AAECAwQFBgcICQoLDA0ODw=="})");
  const LinkModel link = LinkModel::fromJson(json);
  EXPECT_EQ(link.parentId, countingUuid());
  EXPECT_EQ(link.progressId, countingUuid());
}

TEST(LinkModelJson, BadIdTextsFail) {
  // The two stages fail differently: text that cannot be decoded throws FormatException, while
  // AAEC decodes but is not 16 bytes long and throws std::invalid_argument.
  EXPECT_THROW(LinkModel::fromJson(Json::parse(R"({"parent_id":"not base64!"})")), FormatException);
  // "AAEC" is three bytes.
  EXPECT_THROW(LinkModel::fromJson(Json::parse(R"({"progress_id":"AAEC"})")),
               std::invalid_argument);
}

// ---- SyncModel --------------------------------------------------------------------------

TEST(SyncModelJson, RoundTripsEveryStatus) {
  for (const SyncStatus status :
       {SyncStatus::pending, SyncStatus::applied, SyncStatus::ignore, SyncStatus::conflict}) {
    // The other three values differ from the initial ones, so a field lost on the way back would
    // show.
    const SyncModel sync{
        .version = 9, .syncStatus = status, .lastModifiedBy = "m", .enableSync = false};
    EXPECT_EQ(sync.toJson()["syncStatus"], std::string(enumName(status)));
    EXPECT_EQ(SyncModel::fromJson(sync.toJson()), sync);
  }
}

TEST(SyncModelJson, NothingGivenReadsAsTheInitialState) {
  EXPECT_EQ(SyncModel::fromJson(Json(nullptr)), SyncModel::initial());
  EXPECT_EQ(SyncModel::fromJson(Json::object()), SyncModel::initial());
  EXPECT_EQ(SyncModel::fromJson(Json::parse(
                R"({"version":null,"syncStatus":null,"lastModifiedBy":null,"enableSync":null})")),
            SyncModel::initial());
  // A fractional version is cut, not rounded: 2.9 gives 2.
  EXPECT_EQ(SyncModel::fromJson(Json::parse(R"({"version":2.9})")).version, 2);
}

TEST(SyncModelJson, AnUnknownStatusNamesTheTextAndTheSupportedValues) {
  // A try block instead of EXPECT_THROW, because the message is checked too; FAIL() covers the
  // case where nothing is thrown.
  try {
    SyncModel::fromJson(Json::parse(R"({"syncStatus":"done"})"));
    FAIL() << "expected a failure";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "`done` is not one of the supported values: pending, applied, ignore, conflict");
  }
}

TEST(SyncModelJson, ValuesOfTheWrongKindFail) {
  // Null falls back to the initial value, but a value of another kind is not converted: the text
  // "1" is no version and the number 1 is no true.
  EXPECT_THROW(SyncModel::fromJson(Json::parse(R"({"version":"1"})")), TypeError);
  EXPECT_THROW(SyncModel::fromJson(Json::parse(R"({"enableSync":1})")), TypeError);
  EXPECT_THROW(SyncModel::fromJson(Json::parse(R"({"lastModifiedBy":3})")), TypeError);
  EXPECT_THROW(SyncModel::fromJson(Json("pending")), TypeError);
}

}  // namespace
}  // namespace qm::model
