/*
 * Turns plans and categories into the texts, counts and menu entries the plans page displays.
 * planRowState gathers a row from the plan's fields, planEffectiveTimeTaken and planStatusText,
 * while the other functions serve the list and the page around it. Nothing is stored between
 * calls, so a row has to be built again after its plan, the language or the selection mode
 * changes. Sub-plans count only where they are attached in plan.subs, which makes nesting a step
 * to do before asking for times, statuses or footers.
 */
#include "engine/planlistitems.h"

#include <utility>

#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "model/compactduration.h"
#include "model/filterplans.h"
#include "model/nestsubitems.h"
#include "services/bilingualtext.h"

namespace qm::engine {
namespace {

using model::Duration;
using model::Plan;

// An all-zero id counts as no parent, just like a missing one.
bool hasLink(const std::optional<model::UuidBytes>& id) {
  return id.has_value() && !id->isZero();
}

// A time of zero or less is treated as not set, which lets the caller fall back to the sub-plans
// and keeps a negative time from lowering their sum.
std::optional<Duration> positiveTimeTaken(const Plan& plan) {
  const auto& style = plan.model.style;
  if (style && style->timeTaken && *style->timeTaken > Duration::zero()) {
    return style->timeTaken;
  }
  return std::nullopt;
}

// A controller is built just to recognise the pattern. Triggers with no easy pattern, or one out
// of scope, get the general description, which takes neither language nor locale names.
std::string firstTriggerText(const model::TriggerModel& trigger,
                             const services::AppLocalizations& l10n,
                             const model::DateLocaleNames& names) {
  const TriggerEditController controller(trigger);
  const std::optional<model::EasyTriggerPattern> pattern = controller.easyPattern();
  if (pattern && *pattern != model::EasyTriggerPattern::outOfScope) {
    return describeEasyTrigger(controller, *pattern, l10n, names);
  }
  return describeTrigger(trigger);
}

}  // namespace

// The plan's own time replaces the sum and is not added to it: 45 minutes with sub-plans of 10 and
// 20 gives 45, and without its own time 30. Only direct sub-plans are summed, by their own times;
// what lies below them is not looked at.
std::optional<Duration> planEffectiveTimeTaken(const Plan& plan) {
  if (const std::optional<Duration> own = positiveTimeTaken(plan)) {
    return own;
  }
  Duration sum = Duration::zero();
  if (plan.subs) {
    for (const Plan& sub : *plan.subs) {
      sum += positiveTimeTaken(sub).value_or(Duration::zero());
    }
  }
  return sum > Duration::zero() ? std::optional<Duration>(sum) : std::nullopt;
}

std::string planStatusText(const Plan& plan, const services::AppLocalizations& l10n,
                           const model::DateLocaleNames& names) {
  const model::PlanModel& definition = plan.model;
  std::string text;
  // The order of the tests is the priority: a plan that is off shows as closed even with runs to
  // skip, and runs to skip hide the trigger. A sleep of 0 falls through to the trigger.
  if (definition.off) {
    text = l10n.pick("计划已关闭", "the plan is closed");
  } else if (definition.sleep && *definition.sleep >= 1) {
    const std::string runs = std::to_string(*definition.sleep);
    text = l10n.isChinese() ? "跳过接下来的 " + runs + " 次执行" : "skip next " + runs + " runs";
  } else if (!definition.trigger.empty()) {
    text = firstTriggerText(definition.trigger.front(), l10n, names);
    if (definition.trigger.size() > 1) {
      text += l10n.pick("……", "…");
    }
  } else if (!hasLink(plan.link.parentId)) {
    // Reached only without a trigger and without a parent. A missing and an empty sub-plan list
    // both mean that nothing can start the plan.
    const bool hasSubs = plan.subs && !plan.subs->empty();
    text = hasSubs ? l10n.pick("由子计划触发", "Triggered by sub-plans")
                   : l10n.pick("缺少触发器", "Missing trigger");
  } else {
    text = l10n.pick("在父计划被触发时", "when parent plan is triggered");
  }
  // Appended after whichever status was chosen, a closed plan's too; a list that is present but
  // empty adds no separator.
  if (definition.except && !definition.except->empty()) {
    text += " | " + services::labelWithItems(l10n.pick("排除", "except"), *definition.except);
  }
  return text;
}

PlanRowState planRowState(const Plan& plan, bool selectionMode, bool chosen,
                          const services::AppLocalizations& l10n,
                          const model::DateLocaleNames& names) {
  PlanRowState state;
  state.title = plan.behavior();
  state.struckThrough = plan.deleted;
  state.halfStrength = plan.model.off;
  if (plan.model.style) {
    state.fill = plan.model.style->color;
  }
  if (const std::optional<Duration> taken = planEffectiveTimeTaken(plan)) {
    state.durationText = model::formatDurationCompact(*taken);
  }
  state.status = planStatusText(plan, l10n, names);
  if (!plan.model.tag.empty()) {
    state.tagsText = services::labelWithItems(l10n.pick("标签", "tags"), plan.model.tag);
  }
  state.selectionMode = selectionMode;
  // A choice left over from selection mode is not shown once that mode ends.
  state.chosen = selectionMode && chosen;
  // In selection mode the actions stay empty and their fraction stays at its default of 0.
  if (!selectionMode) {
    if (plan.deleted) {
      state.actions = {rowActionEntry(RowAction::purge, l10n),
                       rowActionEntry(RowAction::restore, l10n)};
      state.actionsFraction = 0.5;
    } else {
      state.actions = {rowActionEntry(RowAction::remove, l10n),
                       rowActionEntry(RowAction::copy, l10n)};
      state.actionsFraction = 0.4;
    }
  }
  return state;
}

std::string planTreeEmptyHint(const services::AppLocalizations& l10n) {
  return l10n.pick("按 Ctrl+N 或点 + 按钮新建计划", "Press Ctrl+N or the + button to add a plan");
}

std::string planTreeFooterText(const std::vector<Plan>& plans,
                               const services::AppLocalizations& l10n) {
  std::size_t subs = 0;
  std::size_t top = 0;
  for (const Plan& plan : plans) {
    // With two parentless plans, the first carrying three sub-plans, the footer counts 2 and 3. A
    // plan in the outer list that has a parent adds nothing to the first figure.
    subs += plan.subs ? plan.subs->size() : 0;
    top += hasLink(plan.link.parentId) ? 0 : 1;
  }
  const std::string planWord = l10n.pick("计划", "Plan");
  // Without attached sub-plans the whole list is counted, including plans that name a parent, so a
  // flat list of five gives 5 whatever its links.
  if (subs == 0) {
    return std::to_string(plans.size()) + " " + planWord;
  }
  return std::to_string(top) + " " + planWord + " · " + std::to_string(subs) + " " +
         l10n.pick("子计划", "Sub Plans");
}

std::vector<Plan> shownPlansOfGroup(std::vector<Plan> group, const model::SearchModel& filter) {
  // Nesting runs first so that the filter receives plans with their sub-plans attached, not the
  // flat group.
  return model::filterPlans(model::nestSubItems(std::move(group)), filter);
}

std::vector<PlansMenuEntry> plansMenuEntries(bool categorySelected, bool hasPlans,
                                             const services::AppLocalizations& l10n) {
  std::vector<PlansMenuEntry> entries;
  if (categorySelected) {
    entries.push_back({"edit_category", l10n.pick("编辑分类", "Edit Category")});
  } else {
    entries.push_back({"add_category", l10n.pick("添加分类", "Add Category")});
  }
  // Selecting and exporting need at least one plan, whereas rebuild and import are offered for an
  // empty list too. With no category and no plans the menu is add_category, rebuild, import.
  if (hasPlans) {
    entries.push_back({"select_multiple", l10n.pick("多选", "Multi-Select")});
  }
  entries.push_back({"rebuild", l10n.pick("清空虚任务", "Clear virtual tasks")});
  entries.push_back({"import", l10n.pick("导入计划", "Import plan")});
  if (hasPlans) {
    entries.push_back({"export", l10n.pick("导出计划", "Export plan")});
  }
  return entries;
}

std::string plansPageTitle(const std::optional<model::PlanCatg>& selected,
                           const services::AppLocalizations& l10n) {
  const std::string title = l10n.pick("计划清单", "My Plans");
  return selected ? title + " (" + selected->name + ")" : title;
}

std::size_t plansPageIndex(const std::vector<model::PlanCatg>& categories,
                           const std::optional<model::PlanCatg>& selected) {
  if (!selected) {
    return 0;
  }
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // Matched by uuid alone, so a selected copy with an outdated name still finds its page. The
    // added 1 skips the overview at 0: the second of three categories is page 2.
    if (categories[i].uuid == selected->uuid) {
      return i + 1;
    }
  }
  return 0;
}

}  // namespace qm::engine
