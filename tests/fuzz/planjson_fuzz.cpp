// Plan JSON as the plan import reads it (pasted text or a file), then what the program does with
// each plan it read: validation, the stored text, the definition sent to the inference service
// and the trigger descriptions of the plan list. The stored text must read back as the same plan,
// valid or invalid alike.
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/triggerdescriptions.h"
#include "engine/triggerparsing.h"
#include "infer/inferplan.h"
#include "model/errors.h"
#include "model/planlistjson.h"
#include "model/planmodel.h"
#include "model/triggermodel.h"
#include "tests/fuzz/fuzztarget.h"

namespace {

using qm::model::Json;
using qm::model::PlanModel;

void usePlan(const PlanModel& plan) {
  const std::vector<std::string> problems = plan.validate();
  (void)plan.behavior();
  (void)plan.toString();
  (void)plan.hash();

  const std::string stored = plan.toJsonString();
  if (Json::parse(stored) != plan.toJson()) {
    qm::fuzz::fault("the stored text and the JSON form of a plan differ", stored);
  }
  PlanModel reread;
  try {
    reread = PlanModel::fromJson(Json::parse(stored));
  } catch (const std::exception& e) {
    qm::fuzz::fault("a plan's stored text cannot be read back", e.what());
  }
  // An empty condition or date list is stored as null and reads back as none: the same plan,
  // though not an equal value. From the stored text on, the plan must stay as it is.
  if (reread.toJsonString() != stored) {
    qm::fuzz::fault("a plan's stored text reads back as another plan", stored);
  }
  if (reread.validate() != problems) {
    qm::fuzz::fault("a plan read back validates differently", stored);
  }

  const qm::infer::InferPlan sent = qm::infer::InferPlan::fromPlanModel(plan);
  const qm::infer::InferPlan received =
      qm::infer::InferPlan::fromJson(Json::parse(sent.toJson().dump()));
  if (!(received == sent)) {
    qm::fuzz::fault("a plan sent to the inference service reads back as another plan",
                    sent.toJson().dump());
  }

  if (problems.empty()) {
    for (const qm::model::TriggerModel& trigger : plan.trigger) {
      (void)qm::engine::describeTrigger(trigger);
      (void)qm::engine::triggerPeriod(trigger);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = qm::fuzz::textOf(data, size);
  std::vector<qm::model::Plan> plans;
  try {
    plans = qm::model::parsePlansJson(text, std::nullopt);
  } catch (const qm::model::FormatException&) {
    return 0;
  } catch (const qm::model::TypeError&) {
    return 0;
  } catch (const qm::model::JsonReadException&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  for (const qm::model::Plan& plan : plans) {
    usePlan(plan.model);
  }
  // The stored definition's reader never fails, whatever the text.
  (void)qm::model::parsePlanModelText(text);
  return 0;
}
