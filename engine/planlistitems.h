#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/rowactions.h"
#include "model/color.h"
#include "model/datelocalenames.h"
#include "model/duration.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/searchmodel.h"
#include "services/applocalizations.h"

// What the plans page shows, without its widgets: a plan row's texts and actions, a plan list's
// footer, the page's title, menu and shown list.
namespace qm::engine {

// ---- One plan row ----------------------------------------------------------------------------

// The plan style's time taken when positive, else the sum of the positive times taken of its
// attached sub-plans; none when that is not positive either.
std::optional<model::Duration> planEffectiveTimeTaken(const model::Plan& plan);

// The status of a plan: closed, skipped runs, its first trigger's description ("…" after it
// when there are more), or why it has none; then " | " and the except list when it has one.
std::string planStatusText(const model::Plan& plan, const services::AppLocalizations& l10n,
                           const model::DateLocaleNames& names);

// What one plan row draws and offers.
struct PlanRowState {
  std::string title;
  // A deleted plan: title and subtitle struck through.
  bool struckThrough = false;
  // A plan that is off: its colour and text at half strength.
  bool halfStrength = false;
  // The style's colour the row is drawn on.
  std::optional<model::Color> fill{};
  // The subtitle's runs: the compact effective time taken, the status, the tags.
  std::optional<std::string> durationText{};
  std::string status;
  std::optional<std::string> tagsText{};
  // Selection mode: the check box leads the row instead of the actions.
  bool selectionMode = false;
  bool chosen = false;
  // Live plans: Delete and Copy; deleted ones: Del Forever and Restore; none in selection mode.
  std::vector<RowActionEntry> actions{};
  // The share of the row's width the actions take.
  double actionsFraction = 0;
};

PlanRowState planRowState(const model::Plan& plan, bool selectionMode, bool chosen,
                          const services::AppLocalizations& l10n,
                          const model::DateLocaleNames& names);

// ---- A list of plans -------------------------------------------------------------------------

// "3 Plan · 2 Sub Plans" while the plans carry sub-plans (the first count is of the plans
// without a parent), else "5 Plan"; Chinese "计划" and "子计划".
std::string planTreeFooterText(const std::vector<model::Plan>& plans,
                               const services::AppLocalizations& l10n);
// Under the footer of a plan list that is empty while no filter hides plans: how to add one.
std::string planTreeEmptyHint(const services::AppLocalizations& l10n);

// The overview's list of one category, shown as a category's own list is: sub-plans nested
// under their parents, then filtered.
std::vector<model::Plan> shownPlansOfGroup(std::vector<model::Plan> group,
                                           const model::SearchModel& filter);

// ---- The page --------------------------------------------------------------------------------

struct PlansMenuEntry {
  // "add_category", "edit_category", "select_multiple", "rebuild", "import" or "export".
  std::string value;
  std::string label;
  friend bool operator==(const PlansMenuEntry&, const PlansMenuEntry&) = default;
};

// The menu in its order. hasPlans: the shown category's unfiltered list has data and at least
// one plan.
std::vector<PlansMenuEntry> plansMenuEntries(bool categorySelected, bool hasPlans,
                                             const services::AppLocalizations& l10n);

// "My Plans", or "My Plans (" + the selected category's name + ")".
std::string plansPageTitle(const std::optional<model::PlanCatg>& selected,
                           const services::AppLocalizations& l10n);

// The child of the page shown: 0 (the overview) without a selected category or when it is not
// in the list; else 1 + its place in the list.
std::size_t plansPageIndex(const std::vector<model::PlanCatg>& categories,
                           const std::optional<model::PlanCatg>& selected);

}  // namespace qm::engine
