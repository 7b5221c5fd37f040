/*
 * Runs one table of listed items and selected uuids through selectsAll and toggledSelectAll, which
 * take the same two arguments, so that the yes-or-no answer and the selection the toggle leaves
 * are checked against each other.
 */
#include "engine/selectall.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qm::engine {
namespace {

using model::UuidBytes;

TEST(SelectAll, TheToggleComparesTheSelectionWithTheItemsListedNow) {
  const UuidBytes a = UuidBytes::random();
  const UuidBytes b = UuidBytes::random();
  const UuidBytes gone = UuidBytes::random();
  struct Case {
    std::string name;
    std::vector<UuidBytes> listed;
    std::set<UuidBytes> selected;
    bool all;
    std::set<UuidBytes> toggled;
  };
  // In the first stale case both sides hold two uuids, so comparing sizes would call it all
  // selected. Looking up b in {a, gone} fails, which gives false.
  const Case cases[] = {
      {"nothing selected selects every listed item", {a, b}, {}, false, {a, b}},
      {"some selected selects the rest too", {a, b}, {a}, false, {a, b}},
      {"all selected selects nothing", {a, b}, {a, b}, true, {}},
      {"a stale uuid in place of a listed one is not all, and is dropped",
       {a, b},
       {a, gone},
       false,
       {a, b}},
      {"all listed and a stale one is all", {a}, {a, gone}, true, {}},
      {"an empty list is never all selected", {}, {gone}, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectsAll(c.listed, c.selected), c.all) << c.name;
    EXPECT_EQ(toggledSelectAll(c.listed, c.selected), c.toggled) << c.name;
  }
}

}  // namespace
}  // namespace qm::engine
