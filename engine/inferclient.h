#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/apifailure.h"
#include "engine/httptransport.h"
#include "infer/inferplan.h"
#include "model/future.h"
#include "model/newscheduleandstate.h"
#include "model/plan.h"
#include "model/scheduler.h"

namespace qm::infer {
struct InferRequest;
}  // namespace qm::infer

namespace qm::engine {

// The server address that selects the built-in inference service, in-process.
inline constexpr std::string_view kBuiltinServerUrl = "builtin:";

// Answers beyond this size, or nested deeper than model::kMaxJsonDepth, are refused before they
// are read.
using infer::kMaxInferAnswerBytes;

struct PlanSplit {
  std::vector<infer::InferPlan> toSend;
  // One flag per plan: true when it is answered locally (no triggers) and not sent.
  std::vector<bool> handledLocally;
};

// The plans to send move on into the split.
PlanSplit splitPlansForInfer(std::vector<infer::InferPlan> plans);

// Puts the plans that were not sent back in, so that every day has one state per plan. A plan
// deleted on a day (need_del) takes no entry of later days and stays deleted. Throws
// model::FormatException when a day's list is too short. The days' states move on into the result.
std::vector<model::NewScheduleAndState> mergeInferResults(
    std::vector<model::NewScheduleAndState> days, const std::vector<bool>& handledLocally);

// The "detail" of an error answer's JSON object, as text; none otherwise (a body too large or
// nested too deeply to read included).
std::optional<std::string> inferErrorDetail(std::string_view body);

// Reads an answer body: untrusted, so bounded in size and depth before the strict readers run.
std::vector<model::NewScheduleAndState> parseInferAnswerBody(std::string_view body);

// The client of one generation run.
class InferClient {
 public:
  InferClient(std::string serverUrl, std::optional<std::string> zoneName,
              std::optional<std::array<double, 2>> location, HttpTransport& transport,
              model::Scheduler& scheduler);

  const std::string& serverUrl() const { return m_serverUrl; }

  // One day answer per day of the range from start, with one state per given plan in order.
  // Fails with ApiFailure when the server cannot be reached or answers with an error status, and
  // with the readers' errors for a malformed answer.
  model::Future<std::vector<model::NewScheduleAndState>> infer(std::vector<infer::InferPlan> plans,
                                                               std::int64_t days,
                                                               const model::DateTime& start);

  // The answer of the date, asking for every day from start's date to date.
  model::Future<model::NewScheduleAndState> inferDay(std::vector<infer::InferPlan> plans,
                                                     const model::DateTime& start,
                                                     const model::DateTime& date);

  // The number of days from start's calendar date to date's, both included; 1 when start lies
  // on or after the date.
  static std::int64_t daysToRequest(const model::DateTime& start, const model::DateTime& date);

  infer::InferRequest buildRequest(std::vector<infer::InferPlan> plansToSend,
                                   const model::DateTime& start, std::int64_t days) const;

 private:
  // infer() with its days handed to `take`, whose result is the future's value: the days are
  // moved on rather than copied out of a finished future.
  template <class T, class Take>
  model::Future<T> inferInto(std::vector<infer::InferPlan> plans, std::int64_t days,
                             const model::DateTime& start, Take take);

  std::string m_serverUrl;
  std::optional<std::string> m_timezone;
  std::optional<std::array<double, 2>> m_location;
  HttpTransport& m_transport;
  model::Scheduler& m_scheduler;
};

// What the service sees of stored plans: their models, in order.
std::vector<infer::InferPlan> toInferPlans(const std::vector<model::Plan>& plans);

}  // namespace qm::engine
