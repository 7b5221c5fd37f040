#pragma once

#include <atomic>
#include <filesystem>

#include "data/appdatabase.h"

namespace qm::tools {

class EventLog;

// The program's database with SQLite's hooks telling the event log when a transaction first
// writes a row ("W") and when it starts to commit ("C"): a kill between the two lands inside a
// transaction whose writes are not committed.
class TrialDatabase final : public data::AppDatabase {
 public:
  TrialDatabase(const std::filesystem::path& file, model::Scheduler& scheduler);

  // Opens the file and hooks the connection to the log.
  void watchWrites(EventLog& log);
  // Kills the process with SIGKILL as the n-th row change of the run is made (0: never), deep
  // inside whatever transaction is writing then. The row changes are counted over every
  // connection of the process, the import's own included.
  static void killAtRowChange(long long n) { s_killAt = n; }

 private:
  static void onRowChange(void* self, int, const char*, const char*, long long);
  static int onCommit(void* self);
  static void onRollback(void* self);

  EventLog* m_log = nullptr;
  bool m_wrote = false;
  static std::atomic<long long> s_rowChanges;
  static std::atomic<long long> s_killAt;
};

}  // namespace qm::tools
