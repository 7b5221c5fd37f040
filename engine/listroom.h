#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/bilingualerror.h"
#include "model/datetime.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data
namespace qm::services {
class AppLocalizations;
}  // namespace qm::services

namespace qm::engine {

// A write refused because a list (a day, or the tasks without a date) would hold more than
// model::kMaxTasksPerDay tasks that are not deleted. The one message of every door, in English
// and Chinese, names the list and the counts.
class ListFullError : public model::BilingualError {
 public:
  // `day` is the list's day, none for the tasks without a date; `held` the tasks that are not
  // deleted on it before the write, `arriving` the ones the write would add.
  ListFullError(const std::optional<model::DateTime>& day, std::size_t held, std::size_t arriving);

  const std::optional<model::DateTime>& day() const { return m_day; }
  std::size_t held() const { return m_held; }
  std::size_t arriving() const { return m_arriving; }

 private:
  std::optional<model::DateTime> m_day;
  std::size_t m_held;
  std::size_t m_arriving;
};

// Keeps every list within model::kMaxTasksPerDay tasks that are not deleted. A door makes one
// inside its write transaction, before it writes, naming the stored tasks the write may move or
// bring back (their sub-tasks included); once the rows are written, still inside the
// transaction, check() names the tasks the write added. A list that took tasks and now holds
// more than the bound throws ListFullError, so the door's transaction rolls back and nothing is
// stored. A task already on a list, and not deleted, does not arrive there again. The list of a
// row is read from its stored columns, as the day query reads them, in the settings' zone.
class ListRoom {
 public:
  ListRoom(data::AppDatabase& database, std::optional<std::string> zone,
           const std::vector<model::UuidBytes>& changing = {});

  void check(const std::vector<model::UuidBytes>& added = {}) const;

 private:
  struct Placed;
  std::vector<Placed> placesOf(const std::vector<model::UuidBytes>& uuids) const;

  data::AppDatabase& m_database;
  std::optional<std::string> m_zone;
  std::vector<model::UuidBytes> m_changing;
  // The lists each changing task was on before the write, by its position in m_changing.
  std::vector<std::vector<std::string>> m_before;
};

// The notice above a list that holds `size` tasks as it is shown (a day, or the tasks without a
// date when `dated` is false; the deleted ones counted while `withDeleted`): none while it holds
// no more than a list takes; else that no task can be added there, and how many of them the
// list does not show when it holds more than it reads (model::kListReadLimit). With the deleted
// ones it says only what it does not show.
std::optional<std::string> listSizeNotice(bool dated, std::size_t size, bool withDeleted,
                                          const services::AppLocalizations& texts);

}  // namespace qm::engine
