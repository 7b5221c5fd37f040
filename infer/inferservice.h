#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "infer/protocol.h"
#include "model/newscheduleandstate.h"

namespace qm::infer {

// What the service answers a request body with: 200 and the answer array, or 400 and
// {"detail": text} for a request it cannot take (500 for a failure of its own).
struct InferResponse {
  int status = 200;
  std::string body{};

  friend bool operator==(const InferResponse&, const InferResponse&) = default;
};

// One answer per day of the request's range, each with one state per plan not deleted on an
// earlier day, in the plans' order. Throws FormatException for a request that cannot be
// answered (an unknown zone, a start that is no date-time, limits).
std::vector<model::NewScheduleAndState> evaluate(const InferRequest& request);

// The one entry point of every way of asking (in-process, standard input and HTTP): a pure
// function of the body text.
InferResponse handleInferRequest(std::string_view body);

// {"detail": text} as compact JSON text.
std::string inferErrorBody(std::string_view detail);

}  // namespace qm::infer
