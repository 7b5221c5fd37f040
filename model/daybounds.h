#pragma once

#include <cstddef>

namespace qm::model {

// The most tasks of one day (or of the tasks without a date) that a day's list reads and that an
// import may bring a day to. Every write to a day lists it again, so a day's list is read and
// laid out many times: at this size that stays within a frame or two, while a day of hundreds of
// thousands of rows would hold the window for seconds and take gigabytes.
inline constexpr std::size_t kMaxTasksPerDay = 2'000;

// The most tasks one import takes in: about a second of parsing and storing, and a parsed text
// of a few hundred megabytes at most.
inline constexpr std::size_t kMaxTasksPerImport = 10'000;

}  // namespace qm::model
