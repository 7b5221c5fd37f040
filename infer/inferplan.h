#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/jsonread.h"
#include "model/planmodel.h"
#include "model/triggermodel.h"

// The plan as the inference service sees it and the limits of a request, apart from the rest of
// the protocol so that the engine's headers can name them without the full JSON type.
namespace qm::infer {

using model::Json;

// The part of a plan that the service sees. Plans carry no identity: the service tells them
// apart by their position in the request.
struct InferPlan {
  std::vector<model::TriggerModel> trigger{};
  std::optional<std::string> match{};
  std::optional<std::string> at{};
  bool off = false;
  std::vector<std::string> tag{};
  std::optional<std::vector<std::string>> except{};
  std::optional<std::vector<std::string>> delayIf{};
  std::optional<bool> active{};
  std::optional<std::vector<std::string>> startIf{};
  std::optional<std::vector<std::string>> stopIf{};
  std::optional<std::int64_t> sleep{};
  std::optional<std::vector<std::string>> delIf{};
  std::optional<std::int64_t> maxCount{};

  static InferPlan fromPlanModel(const model::PlanModel& plan);
  // "trigger", "at" and "off" always, then only the keys that are set ("tag" only when not
  // empty), in the fixed order.
  Json toJson() const;
  // Reads what toJson writes; the lists also as one bare text. Throws TypeError,
  // FormatException or JsonReadException for a plan that cannot be read.
  static InferPlan fromJson(const Json& object);

  friend bool operator==(const InferPlan&, const InferPlan&) = default;
};

inline constexpr std::string_view kInferVersion = "jsonv1";
inline constexpr std::int64_t kMaxInferDays = 20000;
inline constexpr std::size_t kMaxInferPlans = 1000;
// Plans times days: the answer holds one state per plan and day, and must stay well within what
// the engine's client reads (kMaxInferAnswerBytes).
inline constexpr std::int64_t kMaxInferPlanDays = 500000;
// The largest answer text the engine's client reads.
inline constexpr std::size_t kMaxInferAnswerBytes = 64U * 1024U * 1024U;

}  // namespace qm::infer
