#pragma once

#include <cstdint>

namespace qm::data {
class AppDatabase;
}

namespace qm::engine {

class ReminderScheduler;

// Reminders live in this process's own schedule and die with it. At start-up the future
// reminders of stored tasks are armed again: every top-level task that is neither done nor
// deleted, carries a notification id and needs a reminder. Tasks whose time has passed get none
// (the scheduler refuses them). A task whose reminder cannot be scheduled (an unknown zone) is
// logged and the others go on. Gives how many reminders were armed.
std::int64_t rearmReminders(data::AppDatabase& database, ReminderScheduler& reminders);

}  // namespace qm::engine
