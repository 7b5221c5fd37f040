#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/scheduler.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::model {
struct Plan;
struct Task;
}  // namespace qm::model

namespace qm::shots {

// A database in a temporary folder with a few rows of every kind the pages show, removed with
// the object. The same rows every run, so the shots can be compared between runs. The empty one
// holds what a new profile holds, for the pages' empty states.
class ShotDatabase {
 public:
  enum class Rows { seeded, none };

  explicit ShotDatabase(model::Scheduler& scheduler, Rows rows = Rows::seeded);
  ~ShotDatabase();
  ShotDatabase(const ShotDatabase&) = delete;
  ShotDatabase& operator=(const ShotDatabase&) = delete;

  data::AppDatabase& database() const { return *m_database; }
  // The stored category names, by their order keys.
  std::vector<std::string> categoryNames() const;
  // The first seeded task and plan, as stored.
  model::Task firstTask() const;
  model::Plan firstPlan() const;

 private:
  std::filesystem::path m_folder;
  std::unique_ptr<data::AppDatabase> m_database;
  std::vector<std::array<std::uint8_t, 16>> m_tasks;
  std::vector<std::array<std::uint8_t, 16>> m_plans;
};

}  // namespace qm::shots
