/*
 * Builds the values behind the planning providers: the functions given a Ref reach the database,
 * the shown day, the filter and the settings through it and hand back a stream, a future or a
 * plain value. What they watch is a dependency whose change rebuilds the result; what they only
 * read is taken as it stands at that moment. The argument structs key the provider families, so
 * their hashes have to agree with their field-by-field equality.
 */
#include "engine/providers.h"

#include <utility>

#include "data/appdatabase.h"
#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/potentialtasksdao.h"
#include "data/tagsofdate.h"
#include "data/taskprogressdao.h"
#include "data/watchsubtaskitems.h"
#include "engine/networkretry.h"
#include "engine/selectall.h"
#include "engine/streams.h"
#include "engine/tasklistsource.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"

namespace qm::engine {

data::AppDatabase* missingDatabase(state::Ref&) {
  throw model::StateError("databaseProvider must be given the database at start-up");
}

// Covers an override that gives a null pointer; without an override the provider's own throw comes
// first.
data::AppDatabase& watchedDatabase(state::Ref& ref) {
  data::AppDatabase* database = ref.watch(databaseProvider);
  if (database == nullptr) {
    throw model::StateError("The database is missing");
  }
  return *database;
}

// The result points at the generator but shares ownership of the whole Owner, so transport and
// reminder sink live as long as anyone holds the generator.
std::shared_ptr<DayGenerator> buildDayGenerator(state::Ref& ref) {
  // The generator keeps references to the transport and the reminder sink: it owns them here.
  struct Owner {
    std::shared_ptr<HttpTransport> transport;
    std::shared_ptr<ReminderScheduler> reminders;
    // Declared last, so it is destroyed first, while the objects it refers to still exist.
    DayGenerator generator;
  };
  data::AppDatabase* database = ref.watch(databaseProvider);
  std::shared_ptr<HttpTransport> transport = ref.watch(httpTransportProvider);
  std::shared_ptr<ReminderScheduler> reminders = ref.watch(reminderSchedulerProvider);
  // A null reminder scheduler is accepted: the generator gets a null sink.
  if (!database || !transport) {
    throw model::StateError("The day generator needs a database and a network transport");
  }
  // Taken before the moves below empty the two shared pointers; the objects themselves stay where
  // they are.
  HttpTransport& network = *transport;
  ReminderScheduler* sink = reminders.get();
  auto owner =
      std::make_shared<Owner>(Owner{std::move(transport), std::move(reminders),
                                    DayGenerator(*database, ref.scheduler(), network, sink)});
  return std::shared_ptr<DayGenerator>(owner, &owner->generator);
}

model::Stream<std::vector<model::TaskWrapper>> tasksOfSelectedDay(state::Ref& ref,
                                                                  const bool& noFilter) {
  // All three first, so a change of any of them rebuilds the list.
  const bool unspecified = ref.watch(dateIsUnspecifiedProvider);
  const model::DateTime selected = ref.watch(selectedDateProvider);
  const model::SearchModel filter = ref.watch(filterProvider);

  data::AppDatabase* database = ref.watch(databaseProvider);
  std::shared_ptr<DayGenerator> generator = ref.watch(dayGeneratorProvider);
  // Read, not watched: the list works with the settings stored at the moment it is built.
  const model::SettingsModel settings =
      services::loadSettings(*ref.read(services::sharedPreferencesProvider));
  const TaskListSource source(*database, settings, std::move(generator), ref.scheduler());

  const std::optional<model::DateTime> date =
      unspecified ? std::nullopt : std::optional<model::DateTime>(selected);
  // The filter is watched even when it is not applied, so the unfiltered list is rebuilt by a
  // filter change too.
  const std::optional<model::SearchModel> criteria =
      noFilter ? std::nullopt : std::optional<model::SearchModel>(filter);
  // The lambda holds its own copies, because a retry calls it after this function has returned.
  return retryingStream<std::vector<model::TaskWrapper>>(
      ref.scheduler(), [source, date, criteria] { return source.watch(date, criteria); },
      retryOnNetworkError);
}

bool allTasksSelected(state::Ref& ref) {
  const state::AsyncValue<std::vector<model::TaskWrapper>> list = ref.watch(tasksProvider(true));
  const std::set<model::UuidBytes> selected = ref.watch(selectedTasksProvider);
  // While the list has no data yet, nothing counts as fully selected.
  if (!list.hasData()) {
    return false;
  }
  std::vector<model::UuidBytes> listed;
  for (const model::TaskWrapper& item : *list.value()) {
    // An item without a uuid is left out of the comparison.
    if (const std::optional<model::UuidBytes> uuid = item.uuidOrNone()) {
      listed.push_back(*uuid);
    }
  }
  return selectsAll(listed, selected);
}

std::size_t DayZoneArgument::hash() const {
  // A missing zone hashes to a fixed value; should a real zone collide with it, equality still
  // tells them apart.
  return date.hash() ^ (zone ? std::hash<std::string>{}(*zone) * 31U : 0x7a11U);
}

std::string DayZoneArgument::toString() const {
  return date.toIsoString() + ", " + (zone ? *zone : std::string("null"));
}

model::Stream<bool> notGeneratedTasksOfDay(state::Ref& ref, const DayZoneArgument& day) {
  return data::EventsInDayDao(watchedDatabase(ref)).notGeneratedOfDate(day.date);
}

model::Stream<bool> potentialTasksOfDayEmpty(state::Ref& ref, const DayZoneArgument& day) {
  return data::PotentialTasksDao(watchedDatabase(ref)).watchIsEmptyOfDate(day.date, day.zone);
}

std::size_t ListZoneArgument::hash() const {
  // No date is a key of its own, standing for the list of tasks without a date.
  const std::size_t dated = date ? date->hash() ^ 0x5bd1e995U : 0x2f1b;
  return dated ^ (zone ? std::hash<std::string>{}(*zone) * 31U : 0x7a11U);
}

std::string ListZoneArgument::toString() const {
  return (date ? date->toIsoString() : std::string("null")) + ", " +
         (zone ? *zone : std::string("null"));
}

model::Stream<std::size_t> listSize(state::Ref& ref, const ListZoneArgument& list) {
  // The list reads the deleted tasks too while the filter shows them.
  const bool includeDeleted = ref.watch(filterProvider).includeDeleted;
  return data::GlobalOrdersDao(watchedDatabase(ref))
      .watchListSize(list.date, list.zone, includeDeleted);
}

model::Stream<std::vector<model::TaskWrapper>> subTaskItems(state::Ref& ref,
                                                            const SubTasksArgument& parent) {
  return data::watchSubTaskItems(watchedDatabase(ref), parent.first, parent.second);
}

model::Stream<std::vector<model::ProgressDebtModel>> progressAccounts(state::Ref& ref) {
  const model::SearchModel filter = ref.watch(filterProvider);
  return data::TaskProgressDao(watchedDatabase(ref)).progressAccountsStream(filter);
}

std::size_t DayArgument::hash() const {
  return date ? date->hash() ^ 0x5bd1e995U : 0x2f1b;
}

std::string DayArgument::toString() const {
  return date ? date->toIsoString() : std::string("null");
}

model::Future<std::vector<std::string>> tagsOfDay(state::Ref& ref, const DayArgument& day) {
  data::AppDatabase* database = ref.watch(databaseProvider);
  const model::SettingsModel settings = ref.read(services::settingsProvider);
  // The query runs at once, so the future is already settled when returned; an exception becomes a
  // failed future instead of leaving this function.
  try {
    return model::Future<std::vector<std::string>>::ready(
        ref.scheduler(), data::tagsOfDate(*database, day.date, settings.timezone));
  } catch (...) {
    return model::Future<std::vector<std::string>>::failed(ref.scheduler(),
                                                           std::current_exception());
  }
}

}  // namespace qm::engine
