#pragma once

#include <cstddef>

#include "model/planbounds.h"

namespace qm::model {

// The most tasks that are not deleted on one list: each day, and the tasks without a date. Every
// door that puts a task on a list (adding, copying, moving, restoring, importing, changing a date)
// refuses a write that would take the list past it. Every write to a day lists it again, so a
// day's list is read and laid out many times: at this size that stays within a frame or two,
// while a day of hundreds of thousands of rows would hold the window for seconds.
inline constexpr std::size_t kMaxTasksPerDay = 2'000;

// The generations whose tasks can meet on one list. A generation makes at most one task per
// plan, for its own date, but a plan with a zone of its own places its task at its time in that
// zone, and the list reads days in the settings' zone. Every day in any zone lies within 14 hours
// before and 12 hours after the same day in UTC, so the tasks generated for a date fall on the
// lists of that date and the two days either side of it: five dates' generations can meet there.
inline constexpr std::size_t kGenerationsPerList = 5;

// What a list reads: every task the doors (up to kMaxTasksPerDay) and the generations that reach
// it (one task per plan each) can put on it, so whatever the program writes there is listed. A
// list stored with more (an older version, another program) says how many it does not show.
inline constexpr std::size_t kListReadLimit = kMaxTasksPerDay + kGenerationsPerList * kMaxPlans;

// The most tasks one import takes in: about a second of parsing and storing, and a parsed text
// of a few hundred megabytes at most.
inline constexpr std::size_t kMaxTasksPerImport = 10'000;

}  // namespace qm::model
