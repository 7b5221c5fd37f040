/*
 * Turns a day's task list into text and copies it to the clipboard. buildDaySummaryText reads the
 * settings, loads the list and passes both to taskSummaryText, which joins the item texts into an
 * open and a done group. copyDaySummary continues from that text and returns an outcome, which the
 * snackbar functions put into words. The database, preferences and clipboard are referred to and
 * not copied, so they must live until the future has finished.
 */
#include "exchange/daysummary.h"

#include <cctype>
#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>

#include "data/globalordersdao.h"
#include "engine/tasklistsource.h"
#include "model/compactduration.h"
#include "model/daybounds.h"
#include "model/decimaltext.h"
#include "services/applocalizations.h"
#include "services/bilingualtext.h"
#include "services/clipboard.h"
#include "services/settingsrepository.h"

namespace qm::exchange {
namespace {

using model::Duration;
using model::TaskWrapper;

// An item without a style and a style without a time both give none.
std::optional<Duration> ownTimeTaken(const TaskWrapper& item) {
  const auto& style = item.style();
  return style ? style->timeTaken : std::nullopt;
}

// The item's own time taken when positive, else the sum of its sub-items' positive ones; none
// when that is nothing. A sum beyond the range stays at its top.
std::optional<Duration> effectiveTimeTaken(const TaskWrapper& item) {
  // An own time of zero or less does not count as recorded and falls through to the sub-items.
  if (const auto own = ownTimeTaken(item); own && own->count() > 0) {
    return own;
  }
  const auto& subs = item.subs();
  if (!subs || subs->empty()) {
    return std::nullopt;
  }
  Duration::rep sum = 0;
  for (const TaskWrapper& sub : *subs) {
    const auto taken = ownTimeTaken(sub);
    // Only direct sub-items are added, by their own times: 10, -5 and 20 minutes give 30. An
    // overflow leaves a wrapped sum behind, which the next line replaces; a further positive time
    // overflows again, so the sum stays at the top.
    if (taken && taken->count() > 0 && __builtin_add_overflow(sum, taken->count(), &sum)) {
      sum = std::numeric_limits<Duration::rep>::max();
    }
  }
  // Only positive times were added, so zero means that no sub-item had one.
  return sum == 0 ? std::nullopt : std::optional<Duration>(Duration(sum));
}

std::string displayContent(const TaskWrapper& item) {
  const auto& subs = item.subs();
  if (!subs || subs->empty()) {
    return item.content();
  }
  std::vector<std::string> contents;
  contents.reserve(subs->size());
  for (const TaskWrapper& sub : *subs) {
    // The recursion labels a sub-item with its own sub-items first, so nested levels arrive here
    // as finished text.
    contents.push_back(displayContent(sub));
  }
  return services::labelWithItems(item.content(), contents);
}

// The settings' minutes as a duration; beyond the range no time is long enough.
Duration minimumOf(const model::SettingsModel& settings) {
  // Durations count microseconds: a setting of 5 minutes becomes 300,000,000.
  constexpr std::int64_t kMicrosPerMinute = 60'000'000;
  std::int64_t micros = 0;
  if (__builtin_mul_overflow(settings.exportTaskMinTimeTakenMinutes, kMicrosPerMinute, &micros)) {
    // The sign picks the end of the range: a hugely negative setting lets every positive time
    // through.
    micros = settings.exportTaskMinTimeTakenMinutes > 0 ? std::numeric_limits<std::int64_t>::max()
                                                        : std::numeric_limits<std::int64_t>::min();
  }
  return Duration(micros);
}

}  // namespace

std::string defaultSummarySeparator(std::string_view locale) {
  std::string lower;
  // Two characters are enough to tell the language, so "zh_CN" and "ZH" both match; a shorter
  // locale is taken whole.
  for (const char c : locale.substr(0, 2)) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (lower == "zh" || lower == "ja" || lower == "ko") {
    return "，";
  }
  return ", ";
}

std::string summaryItemSeparator(const TaskWrapper& item, const std::string& defaultSeparator) {
  const auto& style = item.style();
  if (!style || !style->separator || style->separator->empty()) {
    return defaultSeparator;
  }
  if (*style->separator == "\\n") {
    return "\n";
  }
  return *style->separator;
}

std::string summaryItemContent(const TaskWrapper& item, Duration minimum) {
  std::string content = displayContent(item);
  const auto taken = effectiveTimeTaken(item);
  // The comparison is strict: with a minimum of 5 minutes, exactly 5 adds nothing and 6 is shown.
  if (taken && taken->count() != 0 && *taken > minimum) {
    content += " " + model::formatDurationCompact(*taken);
  }
  return content;
}

std::string summaryItemText(const TaskWrapper& item, Duration minimum,
                            const std::string& defaultSeparator) {
  // The separator follows the last item too, so items A and B with ", " give "A, B, ".
  return summaryItemContent(item, minimum) + summaryItemSeparator(item, defaultSeparator);
}

std::string taskSummaryText(const std::vector<TaskWrapper>& items,
                            const model::SettingsModel& settings) {
  const Duration minimum = minimumOf(settings);
  // The locale decides only when the settings hold no separator; a stored empty one counts as set.
  const std::string separator =
      settings.separator ? *settings.separator : defaultSummarySeparator(settings.locale);
  // Two strings filled in one pass keep the list's order within each group.
  std::string open;
  std::string done;
  for (const TaskWrapper& item : items) {
    // A potential task counts as not done.
    (item.isDone() ? done : open) += summaryItemText(item, minimum, separator);
  }
  if (done.empty()) {
    return open;
  }
  // The blank line appears only between two filled groups, so a day with everything done does not
  // start with one.
  return open.empty() ? done : open + "\n\n" + done;
}

model::Future<std::string> buildDaySummaryText(const DaySummarySource& source,
                                               const model::DateTime& date) {
  // Reading the settings can throw before there is a future; the catch turns that into a failed
  // one, so callers have a single failure path.
  try {
    model::SettingsModel settings = services::loadSettings(source.preferences);
    const engine::TaskListSource list(source.database, settings, source.generator,
                                      source.scheduler);
    // The settings are captured by value, as this function's local may be gone when the list
    // arrives.
    return list.load(date).then([settings](const std::vector<TaskWrapper>& items) {
      return taskSummaryText(items, settings);
    });
  } catch (...) {
    return model::Future<std::string>::failed(source.scheduler, std::current_exception());
  }
}

model::Future<DaySummaryCopy> copyDaySummary(const DaySummarySource& source,
                                             const model::DateTime& date,
                                             services::Clipboard& clipboard) {
  // The continuation takes pointers to what the source refers to, so the source struct itself need
  // not outlive this call.
  data::AppDatabase* database = &source.database;
  const services::PreferencesStore* preferences = &source.preferences;
  return buildDaySummaryText(source, date)
      .then([&clipboard, database, preferences, date](const std::string& text) {
        // An empty text leaves the clipboard's content as it was; the default outcome already says
        // that nothing was exported.
        if (text.empty()) {
          return DaySummaryCopy{};
        }
        clipboard.setText(text);
        DaySummaryCopy copy{.kind = DaySummaryCopy::Kind::copied, .heldBeyondList = std::nullopt};
        // The day's full size is asked separately, because the loaded list stops at its read limit
        // and cannot show what lies beyond.
        const std::size_t held = data::GlobalOrdersDao(*database).listSize(
            date, services::loadSettings(*preferences).timezone);
        // A day holding exactly the limit was copied in full, so the count is set only above it.
        if (held > model::kListReadLimit) {
          copy.heldBeyondList = held;
        }
        return copy;
      });
}

std::string daySummarySnackbarText(const DaySummaryCopy& outcome,
                                   const services::AppLocalizations& texts) {
  if (outcome.kind == DaySummaryCopy::Kind::nothingToExport) {
    return texts.pick("没有可导出的任务", "No tasks to export");
  }
  // A missing count means that the plain message is enough; the value is read only past this
  // point.
  if (!outcome.heldBeyondList) {
    return texts.pick("任务已复制到剪贴板", "Tasks copied to clipboard");
  }
  const std::string held = model::formatGroupedCount(*outcome.heldBeyondList);
  const std::string read = model::formatGroupedCount(model::kListReadLimit);
  return texts.pick(
      "已将这一天 " + held + " 条任务中列出的 " + read + " 条复制到剪贴板",
      "Copied the " + read + " listed of this day's " + held + " tasks to the clipboard");
}

std::string daySummaryFailureText(const std::exception_ptr& failure,
                                  const services::AppLocalizations& texts) {
  std::string reason;
  try {
    // Rethrowing a null pointer is undefined, so a null failure skips it and leaves the reason
    // empty.
    if (failure) {
      std::rethrow_exception(failure);
    }
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    // Something thrown that is not a std::exception carries no text to show, so a fixed phrase
    // stands in.
    reason = texts.pick("未知错误", "Unknown error");
  }
  return texts.pick("无法复制任务：", "Could not copy the tasks: ") + reason;
}

}  // namespace qm::exchange
