#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/uuidbytes.h"

// What the trial driver writes and what the check expects of it.
namespace qm::tools::trial {

inline constexpr const char* kZone = "Asia/Shanghai";
// Daily plans, so every generated day holds one task and one plan state per plan.
inline constexpr int kPlanCount = 40;
// The imported tasks, which the bulk move moves together.
inline constexpr int kGroupSize = 300;
// The first generated day; once the newest one is this many days later, the generated days
// are removed in one transaction and generation starts again, so the file stays small.
inline constexpr int kGeneratedWindow = 30;
inline const model::DateTime kFirstDay = model::DateTime::local(2027, 1, 1);
// Where each import puts the group.
inline constexpr const char* kImportDate = "2029-06-01";

// The fixed uuid of the index-th row of a kind ('t' tasks, 'o' their order rows, 'l' the logs,
// 'c' the category, 'a' the account).
model::UuidBytes rowUuid(char kind, int index);

// The group's tasks in order.
std::vector<model::UuidBytes> groupUuids();

// The content of a task of the k-th import: "import k: ...".
std::string importContent(std::int64_t k, int index);
// The k of such a content, or -1.
std::int64_t importNumberOf(const std::string& content);

}  // namespace qm::tools::trial
