/*
 * Pins the text form, equality, hash and copying of a record of ten text fields.
 */
#include "model/triggerexample.h"

#include <gtest/gtest.h>

namespace qm::model {
namespace {

TEST(TriggerExample, ComparesPrintsAndCopiesFieldByField) {
  const TriggerExample example{.daily = "every day", .whatIf2 = "3 day before rain"};
  EXPECT_EQ(example.toString(),
            "TriggerExample(daily: every day, daily2: , weekly: , weekly2: , monthly: , "
            "monthly2: , yearly: , yearly2: , whatIf: , whatIf2: 3 day before rain)");
  // A field left out of copyWith keeps its old value, so daily survives here and copyWith({})
  // below gives an equal record.
  const TriggerExample changed = example.copyWith({.weekly2 = "every 2 weeks"});
  EXPECT_EQ(changed.weekly2, "every 2 weeks");
  EXPECT_EQ(changed.daily, "every day");
  EXPECT_NE(changed, example);
  EXPECT_EQ(example.copyWith({}), example);
  EXPECT_EQ(example.copyWith({}).hash(), example.hash());
}

}  // namespace
}  // namespace qm::model
