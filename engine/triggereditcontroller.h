#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dailytriggerview.h"
#include "engine/editcontroller.h"
#include "engine/monthlytriggerview.h"
#include "engine/weeklytriggerview.h"
#include "engine/whatiftriggerview.h"
#include "engine/yearlytriggerview.h"
#include "model/enums.h"
#include "model/triggermodel.h"

namespace qm::engine {

// The trigger being edited: the trigger as loaded and the edited one. The readers below look
// only at the edited trigger, so each is a pure function of it.
class TriggerEditController final : public DraftController<model::TriggerModel> {
 public:
  explicit TriggerEditController(model::TriggerModel loaded) : DraftController(std::move(loaded)) {}

  bool hasChanges() const override { return draftDiffers(); }
  // The trigger's own checks.
  std::vector<std::string> validate() const override;

  // The easy form the edited trigger fits, or none when it fits none (the dialog then shows
  // that the trigger cannot be edited in a simple form).
  std::optional<model::EasyTriggerPattern> easyPattern() const;

  // The edited trigger read as each form; a trigger the form cannot read gives its default.
  DailyTriggerView dailyView() const;
  WeeklyTriggerView weeklyView() const;
  MonthlyTriggerView monthlyView() const;
  YearlyTriggerView yearlyView() const;
  WhatIfTriggerView whatIfView() const;

  // A changed form: its rule becomes the edited trigger (an equal rule changes nothing). A weekly
  // form without a weekday has no rule and writes nothing.
  void applyView(const DailyTriggerView& view);
  void applyView(const WeeklyTriggerView& view);
  void applyView(const MonthlyTriggerView& view);
  void applyView(const YearlyTriggerView& view);
  void applyView(const WhatIfTriggerView& view);
};

}  // namespace qm::engine
