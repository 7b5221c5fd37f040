/*
 * Collects what the pages act through from the provider container, and runs their actions so that
 * a failure ends as an error snackbar. The constructor reads each provider once, so a later change
 * of the settings' zone does not reach an existing PageServices. The scheduler is kept twice:
 * m_service may be null and tells whether there is a real one, while m_reminders is never null, so
 * the operations can dereference it.
 */
#include "pages/common/pageservices.h"

#include <optional>
#include <string>

#include "engine/daytaskrows.h"
#include "engine/providers.h"
#include "model/errors.h"
#include "pages/common/pagecontext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

class NoReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    return std::nullopt;
  }
  void cancelReminder(std::int64_t) override {}
};

}  // namespace

PageServices::PageServices(state::ProviderContainer& container)
    : m_database(container.read(engine::databaseProvider)),
      m_zone(container.read(services::settingsProvider).timezone),
      m_service(container.read(engine::reminderSchedulerProvider)),
      m_background(container.read(engine::backgroundWorkProvider)) {
  if (m_database == nullptr) {
    throw model::StateError("The pages need the database");
  }
  m_reminders = m_service ? m_service : std::make_shared<NoReminders>();
}

exchange::ImportWork PageServices::imports() const {
  if (m_background == nullptr) {
    throw model::StateError("The imports need the work off the window's thread");
  }
  // Passes m_service, not the sink, so the import work receives null when there is no notification
  // service.
  return {*m_database, *m_background, m_service.get()};
}

void runPageAction(const PageContext& context, std::string_view what,
                   const std::function<void()>& action) noexcept {
  const services::AppLocalizations& texts = context.texts;
  SnackbarSink& snackbars = context.snackbars;
  // Captures the two services themselves, not the context struct that refers to them.
  runGuarded(what, action, [&texts, &snackbars](std::exception_ptr error) {
    snackbars.showSnackbar(engine::dayListErrorText(error, texts), SnackbarKind::error);
  });
}

}  // namespace qm::pages
