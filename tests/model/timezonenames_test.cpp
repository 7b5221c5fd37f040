/*
 * Checks that the zone name list is fit for binary search, being sorted and free of repeats, and
 * that every name in it resolves to a zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/timezones.h"

namespace qm::model {
namespace {

TEST(TimeZoneNames, ListEveryNameOnceByNameAndEachResolves) {
  const std::vector<std::string>& names = timeZoneNames();
  ASSERT_GT(names.size(), 300U);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // In a sorted list equal names are neighbours, so finding no adjacent pair rules out duplicates.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (const char* name : {"Asia/Shanghai", "Europe/Berlin", "UTC", "Pacific/Honolulu"}) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), std::string(name))) << name;
  }
  for (const std::string& name : names) {
    ASSERT_NE(tryFindZone(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace qm::model
