#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm::tools {

// Where the kill landed, from the last line of the event log.
enum class KillPoint {
  // Before the first step: the process was starting or opening the file.
  starting,
  // Inside a step, before its transaction wrote a row.
  beforeWrites,
  // Inside a transaction that had written rows and had not begun to commit.
  insideTransaction,
  // While a transaction committed.
  committing,
  // Between two steps.
  betweenSteps,
};

struct TrialCheck {
  KillPoint point = KillPoint::starting;
  // The step the kill landed in ("import 7"), empty between steps.
  std::string step;
  // What is wrong with the file; empty when it is sound.
  std::vector<std::string> faults;
};

// Reopens the database file as the program does after a crash and checks it: SQLite's
// integrity check; no day half-written (a generated mark without its tasks and plan states, or
// plan tasks or states of a day without its mark); every task with its order row; the imported
// group whole (all of one import, all on one date); and, when the kill landed inside a
// transaction, that none of that transaction's writes stayed.
TrialCheck checkTrialFile(const std::filesystem::path& file, const std::filesystem::path& logFile);

const char* killPointName(KillPoint point);

}  // namespace qm::tools
