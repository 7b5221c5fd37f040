/*
 * Checks which entries the day menu offers and how they are labelled. A DayMenuContext goes
 * through dayMenuEntries, and with every flag set the full result is compared in English and in
 * Chinese. Narrower contexts are then compared by entry value alone.
 */
#include "engine/daymenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::engine {
namespace {

const services::AppLocalizations& menuEnglish() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& menuChinese() {
  return services::lookupAppLocalizations("zh");
}

// Drops the labels, so the availability cases stay valid when a translation changes.
std::vector<std::string> menuValues(const DayMenuContext& context) {
  std::vector<std::string> values;
  for (const DayMenuEntry& entry : dayMenuEntries(context, menuEnglish())) {
    values.push_back(entry.value);
  }
  return values;
}

TEST(DayMenu, EveryEntryHasItsValueAndBothLabelsInMenuOrder) {
  const DayMenuContext everything{.dayShown = true, .hasItems = true, .hasPotentialTasks = true};
  EXPECT_EQ(dayMenuEntries(everything, menuEnglish()),
            (std::vector<DayMenuEntry>{{"import", "Import tasks"},
                                       {"export", "Today's Summary"},
                                       {"multi-select", "Multi-Select"},
                                       {"delete_ptasks", "Clear virtual tasks"}}));
  // The values are the same as in English; just the labels follow the language. Comparing vectors
  // also fixes the order.
  EXPECT_EQ(dayMenuEntries(everything, menuChinese()),
            (std::vector<DayMenuEntry>{{"import", "导入任务"},
                                       {"export", "今日摘要"},
                                       {"multi-select", "多选"},
                                       {"delete_ptasks", "清空虚任务"}}));
}

TEST(DayMenu, EntriesAreOfferedOnlyWhereTheyCanAct) {
  struct Case {
    const char* name;
    DayMenuContext context;
    std::vector<std::string> values;
  };
  // Import is offered in each case. Multi-select needs items, and export needs items on a shown
  // day. Clearing potential tasks also needs a shown day: with dayShown false the entry is left
  // out even though hasPotentialTasks is set.
  const Case cases[] = {
      {"an empty day without potential tasks", {.dayShown = true}, {"import"}},
      {"a day whose potential tasks are still loading",
       {.dayShown = true, .hasItems = true},
       {"import", "export", "multi-select"}},
      {"a day with only potential tasks",
       {.dayShown = true, .hasItems = true, .hasPotentialTasks = true},
       {"import", "export", "multi-select", "delete_ptasks"}},
      {"the tasks without a date",
       {.dayShown = false, .hasItems = true, .hasPotentialTasks = true},
       {"import", "multi-select"}},
      {"no tasks without a date", {.dayShown = false}, {"import"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menuValues(c.context), c.values);
  }
}

}  // namespace
}  // namespace qm::engine
