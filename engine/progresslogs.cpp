/*
 * Turns stored progress-log entries into the texts and figures shown for an account; it only reads
 * from the database. Both loaders and progressSummary pass their entries through filterLogsByMode,
 * so they agree on which entries belong to a mode. The text functions render one entry at a time,
 * while the summary works backwards from the draft's balance, subtracting today's changes to find
 * where the day began.
 */
#include "engine/progresslogs.h"

#include <cstdio>
#include <utility>

#include "data/appdatabase.h"
#include "data/taskprogressdao.h"
#include "model/compactduration.h"
#include "model/decimaltext.h"

namespace qm::engine {
namespace {

// |value| without overflow for the smallest value.
std::uint64_t magnitude(std::int64_t value) {
  // The negation is done unsigned, where wrapping is defined: the smallest value, -2^63, gives
  // 2^63, which a signed result could not hold.
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

// Zero also gets a plus, "+0"; for negative values to_string supplies the minus.
std::string signedWhole(std::int64_t value) {
  return (value >= 0 ? "+" : "") + std::to_string(value);
}

// "+1h 5m", "-1m 30s", "+0s": the parts that are not zero, seconds when nothing else is.
std::string spacedDuration(model::Duration duration) {
  // Microseconds are cut to milliseconds, then to whole seconds. -90,000,000 gives ms -90,000 and
  // total 90, so 1 minute and 30 seconds, "-1m 30s". The sign comes from ms, so -500 microseconds
  // reads "+0s".
  const std::int64_t ms = duration.count() / 1000;
  const std::uint64_t total = magnitude(ms) / 1000;
  const std::uint64_t hours = total / 3600;
  const std::uint64_t minutes = total / 60 % 60;
  const std::uint64_t seconds = total % 60;
  std::string parts;
  const auto add = [&parts](std::uint64_t amount, const char* unit) {
    if (!parts.empty()) {
      parts += ' ';
    }
    parts += std::to_string(amount) + unit;
  };
  if (hours > 0) {
    add(hours, "h");
  }
  if (minutes > 0) {
    add(minutes, "m");
  }
  if (seconds > 0 || parts.empty()) {
    add(seconds, "s");
  }
  return (ms >= 0 ? "+" : "-") + parts;
}

}  // namespace

std::int64_t dateToUtcMidnightMs(const model::DateTime& value) {
  const model::DateTime midnight = model::DateTime::utc(value.year(), value.month(), value.day());
  // Midnight is first built as if the day were in UTC, then shifted by the offset: 2025-03-01 at
  // +08:00 becomes 2025-02-28 16:00 UTC. Before 1970 plain division would round towards zero, so
  // -1 microsecond is turned into -1 millisecond and not 0.
  const std::int64_t micros =
      midnight.microsSinceEpoch() - std::int64_t{value.offsetSeconds()} * 1'000'000;
  // Rounded down, as the day's first millisecond.
  return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// Taking the vector by value lets the loaders hand over their result without a copy, while
// progressSummary's own list stays complete for the next mode.
std::vector<model::TaskPgrLogModel> filterLogsByMode(std::vector<model::TaskPgrLogModel> entries,
                                                     model::ProgressDebtMode mode) {
  std::erase_if(entries, [mode](const model::TaskPgrLogModel& entry) {
    switch (mode) {
      case model::ProgressDebtMode::count:
        return entry.delta4times == 0;
      case model::ProgressDebtMode::time:
        return entry.delta4duration.count() == 0;
      case model::ProgressDebtMode::customInt:
        // A change that was never recorded and a recorded 0 are both dropped.
        return !entry.delta4int || *entry.delta4int == 0;
      case model::ProgressDebtMode::customFloat:
        return !entry.delta4float || *entry.delta4float == 0.0;
    }
    // Reached only for a mode that matches no case; such a mode keeps no entry.
    return true;
  });
  return entries;
}

std::vector<model::TaskPgrLogModel> loadProgressLogsSince(data::AppDatabase& database,
                                                          model::ProgressDebtMode mode,
                                                          const model::UuidBytes& account,
                                                          std::int64_t since) {
  // The dao picks the three older entries before the mode is considered, so fewer than three of
  // them may be left after the filter.
  return filterLogsByMode(database.taskProgressDao().getLogsSince(account, since), mode);
}

std::vector<model::TaskPgrLogModel> loadProgressLogs(data::AppDatabase& database,
                                                     const model::UuidBytes& account,
                                                     model::ProgressDebtMode mode) {
  return filterLogsByMode(database.taskProgressDao().getLogs(account), mode);
}

std::string progressLogReasonLabel(const services::AppLocalizations& texts,
                                   model::ProgressLogReason reason) {
  using model::ProgressLogReason;
  // Leaving out a default lets compilers warn about a reason without a label; a value outside the
  // enum falls through to the empty text.
  switch (reason) {
    case ProgressLogReason::taskDurationChanged:
      return texts.pick("任务时长变更", "Task Duration Changed");
    case ProgressLogReason::taskDeleted:
      return texts.pick("任务删除", "Task Deleted");
    case ProgressLogReason::taskCopied:
      return texts.pick("任务复制", "Task Copied");
    case ProgressLogReason::taskRestored:
      return texts.pick("任务恢复", "Task Restored");
    case ProgressLogReason::taskLink:
      return texts.pick("任务关联", "Task Linked");
    case ProgressLogReason::taskUnlink:
      return texts.pick("任务取消关联", "Task Unlinked");
    case ProgressLogReason::manualAdjust:
      return texts.pick("手动调整", "Manual Adjust");
    case ProgressLogReason::revert:
      return texts.pick("撤销", "Revert");
  }
  return std::string();
}

std::string progressLogDeltaText(const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit) {
  const std::string suffix = unit.value_or("");
  switch (mode) {
    case model::ProgressDebtMode::count:
      return signedWhole(entry.delta4times);
    case model::ProgressDebtMode::customInt:
      // A missing change reads "0" without sign or unit, while a recorded 0 with the unit kg reads
      // "+0kg".
      return entry.delta4int ? signedWhole(*entry.delta4int) + suffix : "0";
    case model::ProgressDebtMode::customFloat:
      if (!entry.delta4float) {
        return "0.0";
      }
      return (*entry.delta4float >= 0 ? "+" : "") + model::formatOneDecimal(*entry.delta4float) +
             suffix;
    case model::ProgressDebtMode::time:
      return spacedDuration(entry.delta4duration);
  }
  return std::string();
}

std::string progressLogTimeText(const model::TaskPgrLogModel& entry) {
  const model::DateTime local = model::DateTime::localFromMillis(entry.createdAt);
  char text[64];
  // A four-digit year needs 19 characters; the size argument makes snprintf cut a longer text
  // instead of writing past the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.year(), local.month(),
                local.day(), local.hour(), local.minute(), local.second());
  return text;
}

std::string progressLogText(const services::AppLocalizations& texts,
                            const model::TaskPgrLogModel& entry, model::ProgressDebtMode mode,
                            const std::optional<std::string>& unit) {
  return progressLogReasonLabel(texts, entry.reason) + ": " +
         progressLogDeltaText(entry, mode, unit) + " (" + progressLogTimeText(entry) + ")";
}

ProgressSummary progressSummary(const std::vector<model::TaskPgrLogModel>& loaded,
                                const model::ProgressDebtModel& draft, std::int64_t todayStart) {
  ProgressSummary out;
  out.entries = filterLogsByMode(loaded, draft.mode);
  // All four sums are gathered in one pass, but only the one of the draft's mode is used below.
  model::Duration durationSum{};
  std::int64_t timesSum = 0;
  std::optional<std::int64_t> intSum;
  std::optional<double> floatSum;
  for (const model::TaskPgrLogModel& entry : out.entries) {
    // Older entries stay in out.entries and are left out of the sums only. Skipping them one by
    // one keeps the sums independent of the order.
    if (entry.createdAt < todayStart) {
      continue;
    }
    // The count marks where today's entries end in the list, which holds because the entries are
    // loaded newest first.
    ++out.todayCount;
    durationSum += entry.delta4duration;
    timesSum += entry.delta4times;
    if (entry.delta4int) {
      intSum = intSum.value_or(0) + *entry.delta4int;
    }
    if (entry.delta4float) {
      floatSum = floatSum.value_or(0.0) + *entry.delta4float;
    }
  }
  switch (draft.mode) {
    case model::ProgressDebtMode::count:
      // With a draft at 7 and entries of +3 and -1 today, the sum is 2, the initial text "5" and
      // the change text "+2".
      out.initialText = std::to_string(draft.times - timesSum);
      // A sum of 0 carries no sign here, unlike the "+0" of a single entry.
      out.changeText = (timesSum >= 1 ? "+" : "") + std::to_string(timesSum);
      out.changeNegative = timesSum < 0;
      break;
    case model::ProgressDebtMode::customInt: {
      const std::int64_t sum = intSum.value_or(0);
      // Without an intValue the initial text is a plain "0", whatever today's entries add up to.
      out.initialText = draft.intValue ? std::to_string(*draft.intValue - sum) : std::string("0");
      out.changeText = (sum >= 1 ? "+" : "") + std::to_string(sum);
      out.changeNegative = sum < 0;
      break;
    }
    case model::ProgressDebtMode::time: {
      out.initialText = model::formatDurationCompact(draft.duration - durationSum);
      // Sign and changeNegative both follow whole milliseconds, so a change of less than one
      // millisecond counts as none.
      const std::int64_t ms = durationSum.count() / 1000;
      // The minus is put in front separately, so a negative sum is negated before formatting: -90
      // seconds becomes "-" followed by the text for 90 seconds.
      const model::Duration absolute = ms < 0 ? -durationSum : durationSum;
      out.changeText = std::string(ms > 0   ? "+"
                                   : ms < 0 ? "-"
                                            : "") +
                       model::formatDurationCompact(absolute);
      out.changeNegative = ms < 0;
      break;
    }
    case model::ProgressDebtMode::customFloat: {
      const double sum = floatSum.value_or(0.0);
      out.initialText =
          draft.floatValue ? model::formatOneDecimal(*draft.floatValue - sum) : std::string("0.0");
      out.changeText = (sum > 0 ? "+" : "") + model::formatOneDecimal(sum);
      out.changeNegative = sum < 0;
      break;
    }
  }
  return out;
}

}  // namespace qm::engine
