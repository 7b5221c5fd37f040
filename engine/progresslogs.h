#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/enums.h"
#include "model/progressdebtmodel.h"
#include "model/taskpgrlogmodel.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::data {
class AppDatabase;
}

namespace qm::engine {

// The epoch milliseconds of 00:00 of the value's calendar day in the value's own offset (now).
std::int64_t dateToUtcMidnightMs(const model::DateTime& value);

// The entries whose change in the mode is not zero, in their order.
std::vector<model::TaskPgrLogModel> filterLogsByMode(std::vector<model::TaskPgrLogModel> entries,
                                                     model::ProgressDebtMode mode);
// The account's entries from `since` on and the three newest before it, newest first, of the
// mode.
std::vector<model::TaskPgrLogModel> loadProgressLogsSince(data::AppDatabase& database,
                                                          model::ProgressDebtMode mode,
                                                          const model::UuidBytes& account,
                                                          std::int64_t since);
// Every entry of the account of the mode, newest first.
std::vector<model::TaskPgrLogModel> loadProgressLogs(data::AppDatabase& database,
                                                     const model::UuidBytes& account,
                                                     model::ProgressDebtMode mode);

// "Manual Adjust" / "手动调整" and the other reasons' labels.
std::string progressLogReasonLabel(const services::AppLocalizations& texts,
                                   model::ProgressLogReason reason);
// The entry's change in the mode: "+1" (count), "+3kg" (customInt), "-0.5km" (customFloat),
// "+1h 5m" (time); the unit only after the custom values.
std::string progressLogDeltaText(const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit);
// The entry's time in the system's local zone: "2025-03-01 08:05:09".
std::string progressLogTimeText(const model::TaskPgrLogModel& entry);
// "Manual Adjust: +3 (2025-03-01 08:05:09)".
std::string progressLogText(const services::AppLocalizations& texts,
                            const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                            const std::optional<std::string>& unit);

// What the summary of the account editor shows for the draft: the entries of the draft's mode
// (today's first), today's initial balance and today's change.
struct ProgressSummary {
  std::vector<model::TaskPgrLogModel> entries;
  // How many of the entries are today's.
  std::size_t todayCount = 0;
  std::string initialText;
  std::string changeText;
  bool changeNegative = false;
};

// From the entries loaded once for the editor (every mode) and the draft as it is now; today
// starts at todayStart (epoch milliseconds). The entries are filtered by the draft's current mode,
// so switching the mode in the editor shows that mode's entries with that mode's figures.
ProgressSummary progressSummary(const std::vector<model::TaskPgrLogModel>& loaded,
                                const model::ProgressDebtModel& draft, std::int64_t todayStart);

}  // namespace qm::engine
