#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/assign.h"
#include "model/datetime.h"
#include "model/jsonread.h"
#include "model/lazyassign.h"
#include "model/linkmodel.h"
#include "model/stylemodel.h"
#include "model/syncmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct TaskChanges;

// A real task: one item of a day, or of no day, that the user completes.
struct Task {
  // None until the task is first stored.
  std::optional<UuidBytes> uuid{};
  // The plan that produced the task.
  std::optional<UuidBytes> planPk{};
  // The parent task (for a sub-task) and the progress account.
  LinkModel link{};
  std::string content{};
  std::optional<DateTime> date{};
  // Only the clock part counts.
  std::optional<DateTime> startTime{};
  // With a zone the task is stored as "absolute", without one as "floating".
  std::optional<std::string> timezone{};
  // The stored start instant in epoch milliseconds; 0 when the task has none.
  std::int64_t scheduledTs = 0;
  std::optional<StyleModel> style{};
  // Read from its stored text when first asked for.
  LazyAssign assign{};
  std::int64_t seq = 0;
  bool done = false;
  bool deleted = false;
  std::optional<DateTime> completedAt{};
  std::optional<DateTime> updatedAt{};
  DateTime createdAt{};
  std::vector<std::string> tag{};
  std::optional<std::int64_t> notificationId{};
  SyncModel sync{};

  // The nineteen keys in field order (the timestamps as "completed_at", "updated_at",
  // "created_at", the reminder as "notification_id"); none as JSON null, a missing uuid or
  // planPk as the text "null".
  Json toJson() const;

  // Reads the object toJson writes. "link", "content", "assign", "seq", "done", "deleted" and
  // "created_at" are required. A missing uuid reads as the zero UUID; a missing, null, "",
  // "null" or zero planPk or link id reads as none. "date" and "startTime" written with a zone
  // designator are placed in the task's own zone when the zone database knows it, else they keep
  // the wall-clock fields they show, so a task stays on the day it was written for. Throws
  // TypeError (missing key, wrong kind), FormatException (unreadable date-time or base64) or
  // std::invalid_argument (unknown enumeration name, wrong UUID length).
  static Task fromJson(const Json& object);

  // Whether a reminder should be scheduled: reminder style on, a date and a start time, and not
  // a sub-task. Done and deleted are not consulted.
  bool needsReminder() const;

  friend bool operator==(const Task&, const Task&) = default;
  std::size_t hash() const;
  std::string toString() const;
  Task copyWith(const TaskChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const Task& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field and keeps a required
// one.
struct TaskChanges {
  Update<UuidBytes> uuid{};
  std::optional<LinkModel> link{};
  std::optional<std::string> content{};
  Update<DateTime> date{};
  Update<DateTime> startTime{};
  Update<StyleModel> style{};
  std::optional<std::int64_t> seq{};
  std::optional<bool> done{};
  std::optional<bool> deleted{};
  Update<DateTime> completedAt{};
  Update<DateTime> updatedAt{};
};

// The style column: none for no text or the empty text, else the text as a style JSON object.
// Throws nlohmann::json::parse_error for text that is not JSON (out_of_range for a number beyond
// a double), FormatException for nesting deeper than kMaxJsonDepth and TypeError for other
// values.
std::optional<StyleModel> styleFromColumn(std::optional<std::string_view> text);

// The assign column: the text as an assignment JSON object. Throws like styleFromColumn, and
// std::invalid_argument for an unknown name.
Assign assignFromColumn(std::string_view text);

}  // namespace qm::model

template <>
struct std::hash<qm::model::Task> {
  std::size_t operator()(const qm::model::Task& value) const noexcept { return value.hash(); }
};
