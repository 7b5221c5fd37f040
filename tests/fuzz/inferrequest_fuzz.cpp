// A request body as our inference service takes it over HTTP or standard input. The service
// answers 200 or 400, never a failure of its own; what it answers with 200 the engine's client
// must read, one day per day asked for and no more states than plans (with states asked for, as
// the engine asks: one per plan not yet deleted).
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/inferclient.h"
#include "infer/inferservice.h"
#include "infer/protocol.h"
#include "model/errors.h"
#include "tests/fuzz/fuzztarget.h"

namespace {

// Requests within the limits may still ask for up to half a million plan days; a fuzzer's input
// must run in milliseconds, so larger ones are only read.
constexpr std::int64_t kPlanDaysEvaluated = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = qm::fuzz::textOf(data, size);

  std::optional<qm::infer::InferRequest> request;
  try {
    request = qm::infer::InferRequest::parse(body);
  } catch (const qm::model::FormatException&) {
  }
  if (request && static_cast<std::int64_t>(std::max<std::size_t>(request->plans.size(), 1)) *
                         request->lastForDays >
                     kPlanDaysEvaluated) {
    return 0;
  }

  const qm::infer::InferResponse response = qm::infer::handleInferRequest(body);
  if (response.status == 400) {
    if (!qm::engine::inferErrorDetail(response.body)) {
      qm::fuzz::fault("a refused request's answer has no detail", response.body);
    }
    return 0;
  }
  if (response.status != 200) {
    qm::fuzz::fault("the service failed on a request", response.body);
  }
  if (!request) {
    qm::fuzz::fault("the service answered a request that does not read", response.body);
  }
  std::vector<qm::model::NewScheduleAndState> days;
  try {
    days = qm::engine::parseInferAnswerBody(response.body);
    if (request->withStates) {
      // What the engine asks: every plan it sent has a state on each day until it is deleted.
      (void)qm::engine::mergeInferResults(days, std::vector<bool>(request->plans.size(), false));
    }
  } catch (const std::exception& e) {
    qm::fuzz::fault("the client cannot read the service's answer", e.what());
  }
  if (static_cast<std::int64_t>(days.size()) != request->lastForDays) {
    qm::fuzz::fault("the answer holds another number of days than asked for", response.body);
  }
  for (const qm::model::NewScheduleAndState& day : days) {
    if (day.planStates.size() > request->plans.size()) {
      qm::fuzz::fault("a day of the answer holds more states than plans", day.date);
    }
  }
  return 0;
}
