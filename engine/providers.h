#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/advancedsearchnotifier.h"
#include "engine/daygeneration.h"
#include "engine/filternotifier.h"
#include "engine/flagnotifier.h"
#include "engine/httptransport.h"
#include "engine/remindersink.h"
#include "engine/selecteddatenotifier.h"
#include "engine/selectionnotifier.h"
#include "engine/tempitemnotifier.h"
#include "engine/todaytaskgenerateasyncnotifier.h"
#include "model/datetime.h"
#include "model/progressdebtmodel.h"
#include "model/stream.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"
#include "state/provider.h"
#include "state/providerfamily.h"
#include "state/ref.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data
namespace qm::model {
class BackgroundWork;
}  // namespace qm::model

// The providers of the planning engine: the services the engine is made of, and the state the
// day, plan and search pages share. Lifetimes: kept unless marked auto-dispose.
namespace qm::engine {

// ---- Services --------------------------------------------------------------------------------

// The one database of the program. It has no value of its own: the composition root gives the
// database it owns, tests one over a temporary file.
data::AppDatabase* missingDatabase(state::Ref& ref);
inline const state::Provider<data::AppDatabase*> databaseProvider{"databaseProvider",
                                                                  &missingDatabase};

// The network transport of the inference requests sent to an http(s) server (the built-in
// service needs none). It has no value of its own: start-up gives the platform's transport.
inline const state::Provider<std::shared_ptr<HttpTransport>> httpTransportProvider{
    "httpTransportProvider", [](state::Ref&) -> std::shared_ptr<HttpTransport> {
      throw model::StateError(
          "httpTransportProvider must be given the network transport at start-up");
    }};

// The work off the window's thread (the imports). It has no value of its own: start-up gives
// the event loop's, tests a hand-run one.
inline const state::Provider<model::BackgroundWork*> backgroundWorkProvider{
    "backgroundWorkProvider", [](state::Ref&) -> model::BackgroundWork* { return nullptr; }};

// The database of databaseProvider, watched; StateError when it is missing.
data::AppDatabase& watchedDatabase(state::Ref& ref);

// Where the reminders of generated tasks go: start-up gives the notification service. Until
// then (and in tests that do not override it) generation schedules no reminders.
inline const state::Provider<std::shared_ptr<ReminderScheduler>> reminderSchedulerProvider{
    "reminderSchedulerProvider", [](state::Ref&) { return std::shared_ptr<ReminderScheduler>(); }};

// The one day generator of the run, over the providers above and the container's scheduler. One
// object, so that two lists asking for the same day share one generation.
std::shared_ptr<DayGenerator> buildDayGenerator(state::Ref& ref);
inline const state::Provider<std::shared_ptr<DayGenerator>> dayGeneratorProvider{
    "dayGeneratorProvider", &buildDayGenerator};

// ---- The shown day ---------------------------------------------------------------------------

// A moment of the day the day pages show; now in the settings' zone at first and after every
// change of the settings. The day selector sets it.
inline const state::NotifierProvider<SelectedDateNotifier> selectedDateProvider{
    "selectedDateProvider"};

// Whether the day pages list the tasks without a date instead of a day; false at first.
inline const state::NotifierProvider<FlagNotifier> dateIsUnspecifiedProvider{
    "dateIsUnspecifiedProvider", [] { return std::make_unique<FlagNotifier>(false); }};

// The filter of the day and plan lists; the default SearchModel at first. The filter sheet
// replaces it; reset brings the default back.
inline const state::NotifierProvider<FilterNotifier> filterProvider{"filterProvider"};

// The list of the shown day (or of the tasks without a date): nested, start times chained,
// filtered and rendered, emitted again after every write below it. The argument is the no-filter
// flag: true gives the list with the default filter (sub-lists, the select-all check). Rebuilt
// whenever the shown day or the filter changes, each time with the settings as stored then; a
// failure of the HTTP client's own request is retried after 600, 1200 and 2400 ms.
model::Stream<std::vector<model::TaskWrapper>> tasksOfSelectedDay(state::Ref& ref,
                                                                  const bool& noFilter);
inline const state::StreamProviderFamily<std::vector<model::TaskWrapper>, bool> tasksProvider{
    "tasksProvider", &tasksOfSelectedDay};

// The uuids chosen in the multi-select page of the day's tasks; auto-dispose, so leaving the
// page drops the selection.
inline const state::NotifierProvider<SelectionNotifier> selectedTasksProvider{
    "selectedTasksProvider", state::Lifetime::autoDispose};

// Whether the next load of a today or past day list scrolls once; true at first. Choosing a day
// sets it true again, the day list sets it false after its scroll.
inline const state::NotifierProvider<FlagNotifier> isFirstViewMyDayProvider{
    "isFirstViewMyDayProvider", [] { return std::make_unique<FlagNotifier>(true); }};

// Whether every item of the shown day is selected: the unfiltered list has data, is not empty
// and each of its items is in the selection, so a change of the list moves the check with it.
bool allTasksSelected(state::Ref& ref);
inline const state::Provider<bool> isAllSelectedProvider{"isAllSelectedProvider", &allTasksSelected,
                                                         state::Lifetime::autoDispose};

// The forced generation and the preview of the empty day list; no data, loading while a run
// goes, then done or the run's error.
inline const state::NotifierProvider<TodayTaskGenerateAsyncNotifier> todayTaskGenerateProvider{
    "todayTaskGenerateProvider"};

// A day and a time-zone name (or none) as the argument of a family: equal field by field.
struct DayZoneArgument {
  model::DateTime date{};
  std::optional<std::string> zone{};

  friend bool operator==(const DayZoneArgument&, const DayZoneArgument&) = default;
  std::size_t hash() const;
  // The ISO text of the date, then the zone ("null" for none).
  std::string toString() const;
};

// Whether the day's tasks are still to be generated (no generation marker, or one whose plan
// states are not applied). The zone is not used: the markers are kept per day key.
model::Stream<bool> notGeneratedTasksOfDay(state::Ref& ref, const DayZoneArgument& day);
inline const state::StreamProviderFamily<bool, DayZoneArgument> notGenTasksProvider{
    "notGenTasksProvider", &notGeneratedTasksOfDay, state::Lifetime::autoDispose};

// Whether the day has no potential task at all (soft-deleted ones count as present).
model::Stream<bool> potentialTasksOfDayEmpty(state::Ref& ref, const DayZoneArgument& day);
inline const state::StreamProviderFamily<bool, DayZoneArgument> pTasksIsEmptyProvider{
    "pTasksIsEmptyProvider", &potentialTasksOfDayEmpty, state::Lifetime::autoDispose};

// A list of tasks (a day, or the tasks without a date for none) read in a zone.
struct ListZoneArgument {
  std::optional<model::DateTime> date{};
  std::optional<std::string> zone{};

  friend bool operator==(const ListZoneArgument&, const ListZoneArgument&) = default;
  std::size_t hash() const;
  // The ISO text of the date ("null" for none), then the zone ("null" for none).
  std::string toString() const;
};

// How many tasks the list holds as it is shown (data::GlobalOrdersDao::listSize: exact beyond
// model::kMaxTasksPerDay), the deleted ones counted while the filter shows them, so that the page
// can say when the list holds more than it takes or reads.
model::Stream<std::size_t> listSize(state::Ref& ref, const ListZoneArgument& list);
inline const state::StreamProviderFamily<std::size_t, ListZoneArgument> listSizeProvider{
    "listSizeProvider", &listSize, state::Lifetime::autoDispose};

// The watched sub-items of a parent, by order key: (potential, parent uuid) picks the potential
// sub-tasks or the real ones.
using SubTasksArgument = std::pair<bool, model::UuidBytes>;
model::Stream<std::vector<model::TaskWrapper>> subTaskItems(state::Ref& ref,
                                                            const SubTasksArgument& parent);
inline const state::StreamProviderFamily<std::vector<model::TaskWrapper>, SubTasksArgument>
    subTasksProvider{"subTasksProvider", &subTaskItems, state::Lifetime::autoDispose};

// The draft of the add-task form: empty, reminder off, sync on, no date chosen (emptyDate).
inline const state::NotifierProvider<TempItemNotifier> tempTaskProvider{
    "tempTaskProvider",
    [] { return std::make_unique<TempItemNotifier>(TempItemNotifier::newTaskDraft()); }};

// A date, or none, as the argument of a family: equal, hashed and named by its instant and kind.
struct DayArgument {
  std::optional<model::DateTime> date{};

  friend bool operator==(const DayArgument&, const DayArgument&) = default;
  std::size_t hash() const;
  // The ISO text of the date, "null" for none.
  std::string toString() const;
};

// The distinct tags of a day's tasks and of the plans of its potential tasks (of the tasks
// without a date for none), sorted, read in the settings' time zone. Kept per argument.
model::Future<std::vector<std::string>> tagsOfDay(state::Ref& ref, const DayArgument& day);
inline const state::FutureProviderFamily<std::vector<std::string>, DayArgument> taskTagsProvider{
    "taskTagsProvider", &tagsOfDay};

// ---- Progress accounts ------------------------------------------------------------------------

// The progress accounts by seq, the soft-deleted ones too while the filter includes deleted
// items; rebuilt when the filter changes.
model::Stream<std::vector<model::ProgressDebtModel>> progressAccounts(state::Ref& ref);
inline const state::StreamProvider<std::vector<model::ProgressDebtModel>> pgrsProvider{
    "pgrsProvider", &progressAccounts};

// ---- Search ---------------------------------------------------------------------------------

// The query of the search page; the default SearchModel at first. Separate from filterProvider.
inline const state::NotifierProvider<FilterNotifier> searchProvider{"searchProvider"};

// The paged results of a query, the first page loaded when built; auto-dispose, so a new query
// starts afresh and the notifier of the old one goes once nothing watches it.
inline const state::NotifierProviderFamily<AdvancedSearchNotifier, model::SearchModel>
    advancedSearchProvider{"advancedSearchProvider", state::Lifetime::autoDispose};

}  // namespace qm::engine
