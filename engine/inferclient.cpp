/*
 * Gets the state of each plan for each day, from the in-process service or from an HTTP server.
 * infer and inferDay both run through inferInto, which holds back the plans without triggers, asks
 * for the rest and merges the answer so that every day has one state per plan in the caller's
 * order. The flags made by the split tie the steps together: they travel with the callbacks and
 * tell the merge which positions were never sent. Results and failures alike reach the caller
 * through a model::Future.
 */
#include "engine/inferclient.h"

#include "infer/civildate.h"
#include "infer/inferservice.h"
#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/logger.h"
#include "services/textlimits.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Json;
using model::NewScheduleAndState;
using model::PlanState;

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// A text shorter than the prefix compares unequal, since substr stops at the end of the text.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The time of day is dropped, so 23:59 and 00:01 of the next date lie one day apart.
std::int64_t civilDays(const DateTime& value) {
  return infer::daysFromCivil(value.year(), value.month(), value.day());
}

// What the transport's failure means to the user: no answer, or an error answer.
ApiFailure toApiFailure(std::exception_ptr error) {
  // Rethrowing gives access to the type behind the pointer, so `error` must hold an exception. The
  // specific handlers stand before std::exception to keep the failure's kind.
  try {
    std::rethrow_exception(error);
  } catch (const ApiFailure& failure) {
    // Already in the caller's terms: its status and kind are kept as they are.
    return failure;
  } catch (const HttpTransportError& e) {
    const ApiFailure::Kind kind =
        e.kind() == HttpTransportError::Kind::timeout
            ? ApiFailure::Kind::timeout
            : (e.kind() == HttpTransportError::Kind::connection ? ApiFailure::Kind::connection
                                                                : ApiFailure::Kind::other);
    const std::string message = e.what();
    // No status is given, because the transport fails only when no answer arrived.
    return ApiFailure(message.empty() ? "API request failed" : message, std::nullopt, kind);
  } catch (const std::exception& e) {
    // An empty what() begins with the terminating zero, which selects the general text.
    return ApiFailure(e.what()[0] ? e.what() : "API request failed", std::nullopt);
  } catch (...) {
    return ApiFailure("API request failed", std::nullopt);
  }
}

}  // namespace

// Flags follow the order of the plans, and toSend keeps the relative order of what remains: for A
// with triggers, B without and C with, the flags are false, true, false and toSend is A, C.
// mergeInferResults relies on both orders.
PlanSplit splitPlansForInfer(std::vector<infer::InferPlan> plans) {
  PlanSplit split;
  split.handledLocally.reserve(plans.size());
  split.toSend.reserve(plans.size());
  for (infer::InferPlan& plan : plans) {
    const bool local = plan.trigger.empty();
    split.handledLocally.push_back(local);
    if (!local) {
      split.toSend.push_back(std::move(plan));
    }
  }
  return split;
}

// Rebuilds each day by walking the flags and taking the next answered state only where a plan was
// sent. With flags false, true, false and a day answering [a, c], the result is [a, default, c].
// If a has needDel, the following day needs to answer only [c], and its first state is filled in
// as deleted.
std::vector<NewScheduleAndState> mergeInferResults(std::vector<NewScheduleAndState> days,
                                                   const std::vector<bool>& handledLocally) {
  std::vector<NewScheduleAndState> merged;
  merged.reserve(days.size());
  // Lives outside the day loop, because a deletion holds for all later days; `days` must therefore
  // be in date order.
  std::vector<bool> deletedBefore(handledLocally.size(), false);
  for (std::size_t d = 0; d < days.size(); ++d) {
    NewScheduleAndState& day = days[d];
    std::vector<PlanState> states;
    states.reserve(handledLocally.size());
    // Counts the answered states used up so far on this day; locally handled and deleted plans do
    // not advance it.
    std::size_t next = 0;
    for (std::size_t p = 0; p < handledLocally.size(); ++p) {
      if (handledLocally[p]) {
        states.push_back(PlanState::beenHandledDefault());
      } else if (deletedBefore[p]) {
        // The answer has no entry for this plan any more, so `next` stays put; taking one would
        // shift the states of all plans after it.
        PlanState deleted = PlanState::beenHandledDefault();
        deleted.needDel = true;
        states.push_back(std::move(deleted));
      } else {
        if (next >= day.planStates.size()) {
          throw model::FormatException("The inference answer for " + day.date +
                                       " holds fewer plan states than plans");
        }
        states.push_back(std::move(day.planStates[next++]));
      }
    }
    for (std::size_t p = 0; p < states.size(); ++p) {
      // Marks set here count from the next day on: the day that deletes a plan still uses its own
      // entry.
      if (states[p].needDel == true) {
        deletedBefore[p] = true;
      }
    }
    merged.push_back(NewScheduleAndState{.date = std::move(day.date),
                                         .planStates = std::move(states),
                                         .tables = std::move(day.tables)});
  }
  return merged;
}

// Gives none for a body it cannot read instead of throwing, so that the caller can fall back to a
// general text and still report the status.
std::optional<std::string> inferErrorDetail(std::string_view body) {
  if (body.size() > kMaxInferAnswerBytes) {
    return std::nullopt;
  }
  // Checked on the raw text, before the parser builds any values from it.
  if (model::jsonNestsDeeperThan(body)) {
    model::logWarning("The inference server's error answer nests more than " +
                      std::to_string(model::kMaxJsonDepth) +
                      " levels deep; its detail is not read");
    return std::nullopt;
  }
  // With exceptions switched off, malformed text gives a discarded value.
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return std::nullopt;
  }
  const auto it = json.find("detail");
  if (it == json.end() || it->is_null()) {
    return std::nullopt;
  }
  // A string is returned without its quotes; any other value becomes compact JSON, so a detail of
  // [1, 2] reads "[1,2]". The replace handler substitutes invalid UTF-8 where dump would throw by
  // default.
  return it->is_string() ? it->get<std::string>()
                         : it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Size and depth are checked on the text, then the length of the texts on the parsed values, and
// only then is the answer interpreted. Each check made here fails with a FormatException.
std::vector<NewScheduleAndState> parseInferAnswerBody(std::string_view body) {
  if (body.size() > kMaxInferAnswerBytes) {
    throw model::FormatException("The inference answer is too large");
  }
  if (model::jsonNestsDeeperThan(body)) {
    throw model::FormatException("The inference answer nests more than " +
                                 std::to_string(model::kMaxJsonDepth) + " levels deep");
  }
  Json answer;
  try {
    answer = Json::parse(body);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double alike.
    throw model::FormatException(std::string("The inference answer is not JSON: ") + e.what());
  }
  // Its texts become stored tasks and plan definitions, which must pass the program's own
  // import again: a server's text beyond the bound is as malformed as one that is not JSON.
  if (const auto overlong = services::firstOverlongJsonText(answer, "answer")) {
    throw model::FormatException("The inference answer's " +
                                 services::overlongTextSentence(*overlong));
  }
  return infer::parseInferAnswer(std::move(answer));
}

// The transport and the scheduler are held by reference and must outlive the client. The callbacks
// of a request do not capture the client itself.
InferClient::InferClient(std::string serverUrl, std::optional<std::string> zoneName,
                         std::optional<std::array<double, 2>> location, HttpTransport& transport,
                         model::Scheduler& scheduler)
    : m_serverUrl(std::move(serverUrl)),
      m_timezone(std::move(zoneName)),
      m_location(location),
      m_transport(transport),
      m_scheduler(scheduler) {}

infer::InferRequest InferClient::buildRequest(std::vector<infer::InferPlan> plansToSend,
                                              const DateTime& start, std::int64_t days) const {
  return infer::buildInferRequest(std::move(plansToSend), start, days, m_timezone, m_location);
}

// From 30 March to 2 April `between` is 3 and the result 4, as both ends count.
std::int64_t InferClient::daysToRequest(const DateTime& start, const DateTime& date) {
  const std::int64_t between = civilDays(date) - civilDays(start);
  return between <= 0 ? 1 : between + 1;
}

template <class T, class Take>
model::Future<T> InferClient::inferInto(std::vector<infer::InferPlan> plans, std::int64_t days,
                                        const DateTime& start, Take take) {
  // Taken before the plans are moved away; the local answer below needs the full count.
  const std::size_t planCount = plans.size();
  PlanSplit split = splitPlansForInfer(std::move(plans));
  // With nothing to send, the answer is made here, without a request and before the server address
  // is looked at.
  if (split.toSend.empty()) {
    std::vector<NewScheduleAndState> result;
    // A negative count would turn into a huge size in the cast; the loop below then adds no day.
    result.reserve(static_cast<std::size_t>(std::max<std::int64_t>(days, 0)));
    for (std::int64_t j = 0; j < days; ++j) {
      // Day j lies j × 24 hours after start: three days give start, start + 24 h and start + 48 h.
      result.push_back(NewScheduleAndState{
          .date = infer::formatInferDateTime(start.plusMicros(j * kMicrosPerDay)),
          .planStates = std::vector<PlanState>(planCount, PlanState::beenHandledDefault())});
    }
    return model::Future<T>::ready(m_scheduler, take(std::move(result)));
  }
  const bool builtin = m_serverUrl == kBuiltinServerUrl;
  if (!builtin && !startsWith(m_serverUrl, "http://") && !startsWith(m_serverUrl, "https://")) {
    return model::Future<T>::failed(
        m_scheduler, std::make_exception_ptr(ApiFailure(
                         "Unsupported inference server address: " + m_serverUrl, std::nullopt)));
  }
  model::Promise<T> promise(m_scheduler);
  // The answer comes after this call has returned, so the flags are shared with the callbacks
  // instead of staying local.
  auto flags = std::make_shared<std::vector<bool>>(std::move(split.handledLocally));
  if (builtin) {
    // The built-in service runs in-process: the same request and answer values, without the
    // text round trip a server on the network needs. Its refusals read as a server's would.
    m_scheduler.post(
        [promise, flags, take, request = buildRequest(std::move(split.toSend), start, days)] {
          try {
            promise.setValue(take(mergeInferResults(infer::evaluate(request), *flags)));
          } catch (const model::FormatException& e) {
            // A format error from the evaluation or the merge becomes status 400 with its own
            // message; other exceptions become 500 below.
            promise.setError(
                std::make_exception_ptr(ApiFailure(e.what(), 400, ApiFailure::Kind::httpStatus)));
          } catch (const std::exception& e) {
            // The cause goes to the log only; the caller gets a general text.
            model::logError(std::string("Inference request failed: ") + e.what());
            promise.setError(std::make_exception_ptr(ApiFailure(
                "The inference service failed to answer", 500, ApiFailure::Kind::httpStatus)));
          }
        });
    return promise.future();
  }
  HttpRequest request;
  // The path is appended as is, so the address is expected without a trailing slash. Method and
  // time limits stay at HttpRequest's defaults: POST, 10 s to connect, 60 s in all.
  request.url = m_serverUrl + "/infer/";
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = buildRequest(std::move(split.toSend), start, days).toJson().dump();
  auto onAnswer = [promise, flags, take](const HttpResponse& response) {
    // An error status is still an answer to the transport, so it arrives here and not in onError.
    if (response.status < 200 || response.status > 299) {
      promise.setError(std::make_exception_ptr(
          ApiFailure(inferErrorDetail(response.body).value_or("API request failed"),
                     response.status, ApiFailure::Kind::httpStatus)));
      return;
    }
    try {
      promise.setValue(take(mergeInferResults(parseInferAnswerBody(response.body), *flags)));
    } catch (...) {
      // Passed on unchanged, so a malformed answer remains a FormatException, distinct from an
      // ApiFailure.
      promise.setError(std::current_exception());
    }
  };
  auto onError = [promise](std::exception_ptr error) {
    promise.setError(std::make_exception_ptr(toApiFailure(error)));
  };
  m_transport.send(request).onComplete(onAnswer, onError);
  return promise.future();
}

model::Future<std::vector<NewScheduleAndState>> InferClient::infer(
    std::vector<infer::InferPlan> plans, std::int64_t days, const DateTime& start) {
  return inferInto<std::vector<NewScheduleAndState>>(
      std::move(plans), days, start,
      [](std::vector<NewScheduleAndState> result) { return result; });
}

model::Future<NewScheduleAndState> InferClient::inferDay(std::vector<infer::InferPlan> plans,
                                                         const DateTime& start,
                                                         const DateTime& date) {
  // A start after the date (the zone moved west, the clock was set back) asks for the date alone.
  const DateTime from = civilDays(start) > civilDays(date) ? date : start;
  // Counted from `from`, so a start of 5 May with a date of 3 May asks for one day, 3 May.
  const std::int64_t days = daysToRequest(from, date);
  const std::string dateText = infer::formatInferDateTime(date);
  return inferInto<NewScheduleAndState>(std::move(plans), days, from,
                                        [dateText](std::vector<NewScheduleAndState> result) {
                                          if (result.empty()) {
                                            return NewScheduleAndState{.date = dateText};
                                          }
                                          // The range ends on the date, so its answer is the last
                                          // one. The days before it matter too: the merge carries
                                          // their deletions forward to this day.
                                          return std::move(result.back());
                                        });
}

// Order must be kept, since states are matched to plans by position alone.
std::vector<infer::InferPlan> toInferPlans(const std::vector<model::Plan>& plans) {
  std::vector<infer::InferPlan> out;
  out.reserve(plans.size());
  for (const model::Plan& plan : plans) {
    out.push_back(infer::InferPlan::fromPlanModel(plan.model));
  }
  return out;
}

}  // namespace qm::engine
