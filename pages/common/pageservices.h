#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bulktaskactions.h"
#include "engine/categoryoperations.h"
#include "engine/planoperations.h"
#include "engine/previewoperations.h"
#include "engine/progressaccounts.h"
#include "engine/remindersink.h"
#include "engine/taskoperations.h"
#include "exchange/importwork.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::model {
class BackgroundWork;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

struct PageContext;

// What the pages act through: the one database and the reminders of the run. Without a
// notification service (no session bus) the reminders go to a sink that schedules nothing, so
// the tasks are still stored.
class PageServices {
 public:
  // Throws model::StateError when the container has no database.
  explicit PageServices(state::ProviderContainer& container);

  // Only to hand to the engine's and the exchange's functions that take the database: a page
  // includes no data-access header, so every write goes through one of the operations below.
  data::AppDatabase& database() const { return *m_database; }
  engine::ReminderScheduler& reminders() const { return *m_reminders; }
  // The notification service itself, none without one.
  engine::ReminderScheduler* reminderService() const { return m_service.get(); }
  // Whether reminders reach the desktop: never without a notification service.
  bool notificationsAvailable() const { return m_service && m_service->notificationsAvailable(); }
  // In the settings' zone as it was when these services were made.
  engine::TaskOperations operations() const { return {*m_database, *m_reminders, m_zone}; }
  engine::BulkTaskActions bulkActions() const { return {*m_database, *m_reminders}; }
  // The doors of the other entities: plans, progress accounts, categories, a day's previews.
  engine::ProgressOperations progress() const { return engine::ProgressOperations(*m_database); }
  engine::PlanOperations plans() const { return {*m_database, *m_reminders}; }
  engine::CategoryOperations categories() const { return engine::CategoryOperations(*m_database); }
  engine::PreviewOperations previews() const { return engine::PreviewOperations(*m_database); }
  // Where the imports run: off the window's thread, then back on it with the reminders of the
  // run. Throws model::StateError when the container was given no work off the thread.
  exchange::ImportWork imports() const;

 private:
  data::AppDatabase* m_database;
  std::optional<std::string> m_zone;
  std::shared_ptr<engine::ReminderScheduler> m_service;
  std::shared_ptr<engine::ReminderScheduler> m_reminders;
  model::BackgroundWork* m_background;
};

// Runs an action the user started on a page. A failure is logged and shown as a snackbar
// with the day list's failure text ("Error: …", or the network texts); nothing is thrown.
void runPageAction(const PageContext& context, std::string_view what,
                   const std::function<void()>& action) noexcept;

}  // namespace qm::pages
