/*
 * Pins a 16-byte identifier: its hyphenated text, its base64 forms for JSON and routes, its
 * ownership of the bytes, its ordering and its import parsing. New values begin with the clock's
 * milliseconds, so the ordering test swaps in a manual clock for its scope.
 */
#include "model/uuidbytes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <numeric>
#include <set>

#include "model/datetime.h"
#include "model/errors.h"
#include "model/uuidjson.h"
#include "tests/support/manualclock.h"

namespace qm::model {
namespace {

std::vector<std::uint8_t> counting() {
  std::vector<std::uint8_t> bytes(16);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(UuidBytes, ZeroAndCountingBytesHaveTheirTextAndJsonForms) {
  EXPECT_EQ(UuidBytes::zero().toString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(UuidBytes::zero().toJson(), "AAAAAAAAAAAAAAAAAAAAAA==");
  const UuidBytes counted(counting());
  EXPECT_EQ(counted.toString(), "00010203-0405-0607-0809-0a0b0c0d0e0f");
  EXPECT_EQ(counted.toJson(), "AAECAwQFBgcICQoLDA0ODw==");
  EXPECT_EQ(uuidToJson(std::nullopt), "null");
  EXPECT_EQ(uuidToJson(UuidBytes::zero()), "AAAAAAAAAAAAAAAAAAAAAA==");
}

TEST(UuidBytes, RefusesAnyLengthButSixteenWithTheLengthInTheMessage) {
  // The lengths just below and just above sixteen, and no bytes at all.
  for (const std::size_t length : {0U, 15U, 17U}) {
    const std::vector<std::uint8_t> bytes(length, 1);
    try {
      UuidBytes value(bytes);
      FAIL() << "accepted " << length << " bytes";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "UUID must be 16 bytes, got " + std::to_string(length));
    }
  }
}

TEST(UuidBytes, OwnsACopyOfItsBytesAndComparesWithPlainByteLists) {
  std::vector<std::uint8_t> bytes = counting();
  const UuidBytes value(bytes);
  // Changing the source after construction shows that the value does not refer back to it.
  bytes[0] = 99;
  EXPECT_EQ(value.bytes()[0], 0);
  EXPECT_TRUE(value == counting());
  EXPECT_FALSE(value == bytes);
  EXPECT_FALSE(value == std::vector<std::uint8_t>(15, 0));
  const UuidBytes same(counting());
  EXPECT_EQ(value, same);
  EXPECT_EQ(std::hash<UuidBytes>{}(value), std::hash<UuidBytes>{}(same));
  EXPECT_NE(value, UuidBytes::zero());
}

TEST(UuidBytes, NewValuesAreVersionSevenWithTheRfcVariant) {
  std::set<UuidBytes> seen;
  for (int i = 0; i < 200; ++i) {
    const UuidBytes value = UuidBytes::random();
    const std::string text = value.toString();
    // Character 14 opens the third group and holds the version. Character 19 opens the fourth,
    // where the variant fixes the top two bits at 10, leaving 8, 9, a or b.
    EXPECT_EQ(text[14], '7') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 200U);
}

TEST(UuidBytes, StartsWithTheClockMillisecondsSoLaterValuesSortLarger) {
  test::ScopedManualClock scoped(DateTime::utc(2026, 12, 16, 8, 30));
  const UuidBytes earlier = UuidBytes::random();
  const std::int64_t ms = scoped.clock().nowMicros() / 1000;
  for (int i = 0; i < 6; ++i) {
    // The first six bytes are the low 48 bits of the milliseconds, highest byte first: i = 0
    // checks bits 40 to 47 and i = 5 checks bits 0 to 7.
    EXPECT_EQ(earlier.bytes()[static_cast<std::size_t>(i)], (ms >> (8 * (5 - i))) & 0xFF);
  }
  for (int i = 0; i < 50; ++i) {
    // A whole millisecond passes before each new value, so the timestamps alone decide the order
    // and the random bits cannot upset it.
    scoped.clock().advanceMillis(1);
    const UuidBytes later = UuidBytes::random();
    EXPECT_LT(earlier, later);
  }
}

TEST(UuidBytes, RouteFormIsUnpaddedUrlSafeBase64AndReadsBack) {
  std::vector<std::uint8_t> bytes(16, 0xFB);  // encodes to "+" and "/" in the standard alphabet
  const UuidBytes value(bytes);
  const std::string route = value.toRouteId();
  // Sixteen bytes are 128 bits, which take 22 characters of six bits each; padding would make it
  // 24.
  EXPECT_EQ(route.size(), 22U);
  EXPECT_EQ(route.find_first_of("+/="), std::string::npos);
  EXPECT_EQ(UuidBytes::fromRouteId(route), value);
  const UuidBytes fresh = UuidBytes::random();
  EXPECT_EQ(UuidBytes::fromRouteId(fresh.toRouteId()), fresh);
  // "AAEC" is valid base64 but decodes to three bytes, so the length check refuses it. The next
  // text has characters outside the alphabet and fails earlier, in decoding.
  EXPECT_THROW(UuidBytes::fromRouteId("AAEC"), std::invalid_argument);
  EXPECT_THROW(UuidBytes::fromRouteId("not a route id!"), FormatException);
}

TEST(ParseImportUuid, ReadsBothBase64AlphabetsByteListsAndTreatsTheRestAsZero) {
  using nlohmann::ordered_json;
  const UuidBytes value(std::vector<std::uint8_t>(16, 0xFB));
  EXPECT_EQ(parseImportUuid(ordered_json(value.toJson())), value);
  EXPECT_EQ(parseImportUuid(ordered_json(value.toRouteId() + "==")), value);
  EXPECT_EQ(parseImportUuid(ordered_json(value.toRouteId())), value);
  ordered_json list = ordered_json::array();
  for (int i = 0; i < 16; ++i) {
    list.push_back(i);
  }
  EXPECT_EQ(parseImportUuid(list), UuidBytes(counting()));
  // The word "null" is itself four valid base64 characters, so it has to be recognised before
  // decoding; otherwise it would fail on its length as "AAEC" does below.
  for (const ordered_json& other : {ordered_json(nullptr), ordered_json(""), ordered_json("null"),
                                    ordered_json(42), ordered_json::object()}) {
    EXPECT_EQ(parseImportUuid(other), UuidBytes::zero()) << other.dump();
  }
  EXPECT_THROW(parseImportUuid(ordered_json("AAEC")), std::invalid_argument);
  EXPECT_THROW(parseImportUuid(ordered_json("@@@@")), FormatException);
}

}  // namespace
}  // namespace qm::model
