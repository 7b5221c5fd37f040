#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/future.h"
#include "model/settingsmodel.h"
#include "model/taskwrapper.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::engine {
class DayGenerator;
}
namespace qm::model {
class Scheduler;
}
namespace qm::services {
class AppLocalizations;
class Clipboard;
class PreferencesStore;
}  // namespace qm::services

namespace qm::exchange {

// A day's tasks as plain text for the clipboard: the open items, then a blank line and the done
// ones, each item followed by its separator, with the time it took where that is longer than the
// settings' minimum.

// "，" for a locale of Chinese, Japanese or Korean ("zh", "ja", "ko" in any case), else ", ".
std::string defaultSummarySeparator(std::string_view locale);

// The item's style separator; the default one when it has none or the empty one; a line break
// for the two characters backslash and "n".
std::string summaryItemSeparator(const model::TaskWrapper& item,
                                 const std::string& defaultSeparator);

// The item's content, with its sub-items' contents after it (labelWithItems, at every level), and
// a blank and the compact time taken when the item took strictly longer than the minimum: its own
// time taken when positive, else the sum of its sub-items' positive times taken.
std::string summaryItemContent(const model::TaskWrapper& item, model::Duration minimum);

// summaryItemContent followed by summaryItemSeparator.
std::string summaryItemText(const model::TaskWrapper& item, model::Duration minimum,
                            const std::string& defaultSeparator);

// The text of the top-level items by the settings' minimum minutes, separator and locale; the
// empty text for no items.
std::string taskSummaryText(const std::vector<model::TaskWrapper>& items,
                            const model::SettingsModel& settings);

// Where a day summary reads from: the database, the preferences store (read afresh for each
// summary) and what the day's list needs to generate today's tasks first.
struct DaySummarySource {
  data::AppDatabase& database;
  const services::PreferencesStore& preferences;
  std::shared_ptr<engine::DayGenerator> generator;
  model::Scheduler& scheduler;
};

// The summary of the date's list as the day page shows it, unfiltered. Fails when reading the
// settings or loading (generating) the day fails.
model::Future<std::string> buildDaySummaryText(const DaySummarySource& source,
                                               const model::DateTime& date);

struct DaySummaryCopy {
  enum class Kind { copied, nothingToExport };
  Kind kind = Kind::nothingToExport;
  // A day stored with more tasks than its list reads (model::kListReadLimit; only another
  // program or an older version stores one): how many it holds. The summary holds the tasks the
  // list reads: copying every one would take as long as the day is large.
  std::optional<std::size_t> heldBeyondList;

  friend bool operator==(const DaySummaryCopy&, const DaySummaryCopy&) = default;
};

// Builds the date's summary and, when it is not empty, puts it on the clipboard. Gives which
// snackbar to show; a failure is the future's error, which the page shows too.
model::Future<DaySummaryCopy> copyDaySummary(const DaySummarySource& source,
                                             const model::DateTime& date,
                                             services::Clipboard& clipboard);

// "Tasks copied to clipboard" or "No tasks to export", in the active language; on a day beyond
// its list's read, how many of how many tasks were copied.
std::string daySummarySnackbarText(const DaySummaryCopy& outcome,
                                   const services::AppLocalizations& texts);
// The snackbar of a summary that failed, with the failure's text.
std::string daySummaryFailureText(const std::exception_ptr& failure,
                                  const services::AppLocalizations& texts);

}  // namespace qm::exchange
