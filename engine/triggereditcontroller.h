#pragma once

#include <optional>
#include <utility>

#include "engine/dailytriggerview.h"
#include "engine/monthlytriggerview.h"
#include "engine/weeklytriggerview.h"
#include "engine/whatiftriggerview.h"
#include "engine/yearlytriggerview.h"
#include "model/enums.h"
#include "model/triggermodel.h"

namespace qm::engine {

// The trigger being edited: the trigger as loaded and the edited one. The readers below look
// only at the edited trigger, so each is a pure function of it.
class TriggerEditController {
 public:
  explicit TriggerEditController(model::TriggerModel loaded)
      : m_initial(loaded), m_value(std::move(loaded)) {}

  const model::TriggerModel& initial() const { return m_initial; }
  const model::TriggerModel& value() const { return m_value; }
  void setValue(model::TriggerModel value) { m_value = std::move(value); }

  // The easy form the edited trigger fits, or none when it fits none (the dialog then shows
  // that the trigger cannot be edited in a simple form).
  std::optional<model::EasyTriggerPattern> easyPattern() const;

  // The edited trigger read as each form; a trigger the form cannot read gives its default.
  DailyTriggerView dailyView() const;
  WeeklyTriggerView weeklyView() const;
  MonthlyTriggerView monthlyView() const;
  YearlyTriggerView yearlyView() const;
  WhatIfTriggerView whatIfView() const;

 private:
  model::TriggerModel m_initial;
  model::TriggerModel m_value;
};

}  // namespace qm::engine
