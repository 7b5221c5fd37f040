/*
 * Turns SQLite's callbacks into event log lines and, on request, into a kill at a chosen row
 * change. A flag per connection limits "W" to the first row of a transaction; commit and rollback
 * both clear it. The row counter is shared by the connections.
 */
#include "tools/killtrials/trialdatabase.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include "tools/killtrials/eventlog.h"

namespace qm::tools {

std::atomic<long long> TrialDatabase::s_rowChanges{0};
std::atomic<long long> TrialDatabase::s_killAt{0};

TrialDatabase::TrialDatabase(const std::filesystem::path& file, model::Scheduler& scheduler)
    : data::AppDatabase(file, scheduler) {}

void TrialDatabase::watchWrites(EventLog& log) {
  open();
  m_log = &log;
  sqlite3_update_hook(handle(), &TrialDatabase::onRowChange, this);
  sqlite3_commit_hook(handle(), &TrialDatabase::onCommit, this);
  sqlite3_rollback_hook(handle(), &TrialDatabase::onRollback, this);
}

void TrialDatabase::onRowChange(void* self, int, const char*, const char*, long long) {
  auto* database = static_cast<TrialDatabase*>(self);
  // Logged before the kill test below, so even a kill at the first row change finds its "W" in the
  // log.
  if (!database->m_wrote) {
    database->m_wrote = true;
    database->m_log->write("W");
  }
  if (++s_rowChanges == s_killAt) {
    ::kill(::getpid(), SIGKILL);
  }
}

int TrialDatabase::onCommit(void* self) {
  auto* database = static_cast<TrialDatabase*>(self);
  database->m_wrote = false;
  database->m_log->write("C");
  // Zero lets the commit go on; any other value would turn it into a rollback.
  return 0;
}

void TrialDatabase::onRollback(void* self) {
  static_cast<TrialDatabase*>(self)->m_wrote = false;
}

}  // namespace qm::tools
