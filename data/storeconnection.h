#pragma once

#include <filesystem>

#include "data/appdatabase.h"
#include "model/scheduler.h"

namespace qm::data {

// A connection of its own to the program's database file, for work off the window's thread:
// made, used and dropped on that thread. It watches nothing, so it has nothing to schedule. A
// store's connection announces its transactions to the other connections of the process
// (storeInBackground), so that the window's connection does not wait for them; one made without
// a notice only reads (Database::readTransaction), and takes no write lock to announce.
class StoreConnection {
 public:
  StoreConnection(std::filesystem::path file, Database::StoreNotice notice);
  explicit StoreConnection(std::filesystem::path file);
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;

  AppDatabase& database() { return m_database; }

 private:
  // Drops what is posted: no watcher, no damage listener.
  class NoTurns final : public model::Scheduler {
   public:
    TaskId post(Task) override { return ++m_lastId; }
    TaskId postDelayed(std::int64_t, Task) override { return ++m_lastId; }
    void cancel(TaskId) override {}

   private:
    TaskId m_lastId = 0;
  };

  NoTurns m_turns;
  AppDatabase m_database;
};

}  // namespace qm::data
