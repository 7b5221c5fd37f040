#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "model/plan.h"

namespace qm::bench {

// One of a hundred plans a planner keeps: daily, weekly, lunar, every few days, monthly and
// solar-term triggers, some at sunset or with a delay.
inline std::string planJson(int i) {
  static const char* kTriggers[] = {
      R"({"pattern":"DateRP","every":"day"})",
      R"({"pattern":"DateRP","every":["Mon","Wed","Fri"]})",
      R"({"pattern":"DateRP","every":"农历11-7"})",
      R"({"pattern":"AdvancedRP","from":"2026-01-05","every":"3day"})",
      R"({"pattern":"AdvancedRP","every":"month","last":"Fri"})",
      R"({"pattern":"DateRP","every":"冬至"})",
  };
  const std::string trigger = kTriggers[i % 6];
  std::string extra;
  if (i % 5 == 0) {
    extra = R"(,"at":"sunset-30m")";
  } else if (i % 5 == 1) {
    extra = R"(,"at":"08:00","delay_if":"Sat")";
  }
  return R"({"desc":["plan )" + std::to_string(i) + R"( a","b"],"index":1,"trigger":[)" + trigger +
         R"(],"tag":["t)" + std::to_string(i % 7) + R"("],"off":false,"comment":"")" + extra + "}";
}

inline void insertHundredPlans(data::AppDatabase& db) {
  data::PlanInfosDao plans(db);
  for (int i = 0; i < 100; ++i) {
    model::Plan plan =
        model::Plan::create(model::PlanModel::fromJson(model::Json::parse(planJson(i))));
    plan.seq = (i + 1) * 1000;
    plans.insertPlan(plan);
  }
}

}  // namespace qm::bench
