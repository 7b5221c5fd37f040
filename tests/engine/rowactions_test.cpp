/*
 * Checks the entry that each row action gives in English and in Chinese. A case's locale picks the
 * localizations, which go into rowActionEntry with the action, and the result is compared whole:
 * action, label and destructive flag. Remove and purge are destructive in both languages, copy and
 * restore in neither.
 */
#include "engine/rowactions.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::engine {
namespace {

struct EntryCase {
  const char* name;
  RowAction action;
  const char* locale;
  RowActionEntry expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure,
  // not its raw bytes.
  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

class RowActionEntryTest : public testing::TestWithParam<EntryCase> {};

// Task rows and plan rows take their entries from here, so a label or a colour that drifts
// shows on both lists at once.
TEST_P(RowActionEntryTest, GivesTheLabelAndWhetherItIsDrawnAsDestructive) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(rowActionEntry(c.action, services::lookupAppLocalizations(c.locale)), c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryActionInBothLanguages, RowActionEntryTest,
    testing::Values(
        EntryCase{
            "DeleteIsDestructive", RowAction::remove, "en", {RowAction::remove, "Delete", true}},
        EntryCase{"CopyIsTonal", RowAction::copy, "en", {RowAction::copy, "Copy", false}},
        EntryCase{"DelForeverIsDestructive",
                  RowAction::purge,
                  "en",
                  {RowAction::purge, "Del Forever", true}},
        EntryCase{
            "RestoreIsTonal", RowAction::restore, "en", {RowAction::restore, "Restore", false}},
        EntryCase{"ChineseDelete", RowAction::remove, "zh", {RowAction::remove, "删除", true}},
        EntryCase{"ChineseCopy", RowAction::copy, "zh", {RowAction::copy, "复制", false}},
        EntryCase{
            "ChineseDelForever", RowAction::purge, "zh", {RowAction::purge, "永久删除", true}},
        EntryCase{"ChineseRestore", RowAction::restore, "zh", {RowAction::restore, "恢复", false}}),
    [](const testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm::engine
