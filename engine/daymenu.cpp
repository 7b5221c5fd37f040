/*
 * Builds the day menu by appending entries in display order, starting with the import entry that
 * every context gets.
 */
#include "engine/daymenu.h"

namespace qm::engine {

std::vector<DayMenuEntry> dayMenuEntries(const DayMenuContext& context,
                                         const services::AppLocalizations& l10n) {
  std::vector<DayMenuEntry> entries{{"import", l10n.pick("导入任务", "Import tasks")}};
  if (context.dayShown && context.hasItems) {
    entries.push_back({"export", l10n.pick("今日摘要", "Today's Summary")});
  }
  if (context.hasItems) {
    entries.push_back({"multi-select", l10n.pick("多选", "Multi-Select")});
  }
  // Does not ask for hasItems, so a shown day with an empty list can still offer this entry.
  if (context.dayShown && context.hasPotentialTasks) {
    entries.push_back({"delete_ptasks", l10n.pick("清空虚任务", "Clear virtual tasks")});
  }
  return entries;
}

}  // namespace qm::engine
