#pragma once

#include <optional>
#include <string>

#include "model/datetime.h"
#include "model/ptask.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The potential tasks (a day's previews) the pages read and clear as a whole; the edits of one
// preview go through TaskOperations.
class PreviewOperations {
 public:
  explicit PreviewOperations(data::AppDatabase& database) : m_database(database) {}

  // The preview of that uuid, deleted or not, under its order row's key when it has one.
  std::optional<model::PTask> preview(const model::UuidBytes& uuid) const;
  // The day's previews (those in the trash too) and their order rows, together; nothing is
  // written for a day without any.
  void clearDay(const model::DateTime& date, const std::optional<std::string>& zone) const;
  // Every preview and their order rows, together.
  void clearAll() const;

 private:
  data::AppDatabase& m_database;
};

}  // namespace qm::engine
