/*
 * Works out the derived values of a day's items: how long each one takes, when it starts and what
 * text it shows. chainStartTimes asks effectiveDuration how far an item moves the clock, and the
 * start it fills in is what renderTaskText prints, so chaining has to run first if an untimed
 * item's template is to be rendered. A changed item is a new wrapper built from a copy, with its
 * sequence number and plan carried over. Texts recurse through the sub-items, while durations look
 * one level down only.
 */
#include "engine/daylist.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "engine/templates.h"
#include "model/datefunctions.h"
#include "services/bilingualtext.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Duration;
using model::TaskWrapper;

// A time taken of zero or less counts as none, which is what lets effectiveDuration fall back to
// the sub-items.
std::optional<Duration> ownDuration(const TaskWrapper& item) {
  const auto& style = item.style();
  if (style && style->timeTaken && *style->timeTaken > Duration::zero()) {
    return style->timeTaken;
  }
  return std::nullopt;
}

bool isBanner(const TaskWrapper& item) {
  const auto& style = item.style();
  return style && style->showInBanner.value_or(false);
}

TaskWrapper withStartTime(const TaskWrapper& item, const DateTime& start) {
  return item.when(
      [&](std::int64_t seq, const model::PTask& pTask, const model::Plan& plan,
          const TaskWrapper::Subs& subs) {
        model::PTask copy = pTask;
        copy.startTime = start;
        return TaskWrapper::pTask(seq, std::move(copy), plan, subs);
      },
      [&](std::int64_t seq, const model::Task& task, const TaskWrapper::Subs& subs) {
        model::Task copy = task;
        copy.startTime = start;
        return TaskWrapper::task(seq, std::move(copy), subs);
      });
}

// Both branches move from the same content and subs, so this relies on when() calling just one of
// them.
TaskWrapper withContent(const TaskWrapper& item, std::string content, TaskWrapper::Subs subs) {
  return item.when(
      [&](std::int64_t seq, const model::PTask& pTask, const model::Plan& plan,
          const TaskWrapper::Subs&) {
        model::PTask copy = pTask;
        copy.content = std::move(content);
        return TaskWrapper::pTask(seq, std::move(copy), plan, std::move(subs));
      },
      [&](std::int64_t seq, const model::Task& task, const TaskWrapper::Subs&) {
        model::Task copy = task;
        copy.content = std::move(content);
        return TaskWrapper::task(seq, std::move(copy), std::move(subs));
      });
}

// start + duration, or none when that leaves the range of date-times.
std::optional<DateTime> endOf(const DateTime& start, Duration duration) {
  try {
    return start.plusMicros(duration.count());
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

}  // namespace

bool isBeforeDay(const DateTime& date, const DateTime& now) {
  // Tuples compare the year first, then month, then day: 31 December 2024 comes before 1 January
  // 2025 although its month and day are larger.
  return std::make_tuple(date.year(), date.month(), date.day()) <
         std::make_tuple(now.year(), now.month(), now.day());
}

std::optional<Duration> effectiveDuration(const TaskWrapper& item) {
  if (auto own = ownDuration(item)) {
    return own;
  }
  const auto& subs = item.subs();
  if (!subs) {
    return std::nullopt;
  }
  Duration::rep total = 0;
  for (const TaskWrapper& sub : *subs) {
    if (const auto time = ownDuration(sub)) {
      // The builtin stores the wrapped sum even when it reports an overflow, so total has to be
      // overwritten. Further sub-items overflow again and are capped again.
      if (__builtin_add_overflow(total, time->count(), &total)) {
        total = std::numeric_limits<Duration::rep>::max();
      }
    }
  }
  if (total == 0) {
    return std::nullopt;
  }
  return Duration(total);
}

Duration totalEffectiveDuration(const std::vector<TaskWrapper>& items) {
  Duration::rep total = 0;
  for (const TaskWrapper& item : items) {
    if (const auto time = effectiveDuration(item)) {
      // Returning at once is enough: effective durations are above zero, so no later item could
      // bring the sum down.
      if (__builtin_add_overflow(total, time->count(), &total)) {
        return Duration(std::numeric_limits<Duration::rep>::max());
      }
    }
  }
  return Duration(total);
}

std::vector<TaskWrapper> chainStartTimes(std::vector<TaskWrapper> items) {
  std::optional<DateTime> clock;
  for (TaskWrapper& item : items) {
    if (item.parentId() || isBanner(item)) {
      continue;
    }
    const std::optional<Duration> duration = effectiveDuration(item);
    if (const std::optional<DateTime> start = item.startTime()) {
      // With A at 09:00 for 30 minutes, an untimed B of 15 minutes gets 09:30 and leaves the clock
      // at 09:45. A timed item without a duration leaves the clock at its own start, so the next
      // untimed item starts at that same time.
      clock = duration ? endOf(*start, *duration) : start;
    } else if (clock) {
      item = withStartTime(item, *clock);
      clock = duration ? endOf(*clock, *duration) : std::nullopt;
    }
  }
  return items;
}

TaskWrapper renderTaskText(const TaskWrapper& item) {
  TaskWrapper::Subs subs = item.subs();
  if (subs) {
    subs = renderTaskTexts(std::move(*subs));
  }
  const std::string& content = item.content();
  const std::optional<DateTime> start = item.startTime();
  if (start && content.find("{{") != std::string::npos && content.find("}}") != std::string::npos) {
    model::Json values = model::Json::object();
    values["at"] = model::formatHm(*start);
    return withContent(item, renderTemplate(content, values), std::move(subs));
  }
  // The sub-items were rendered into a separate list, so it has to be put back even when the
  // item's own content stays the same.
  if (subs) {
    return item.copyWithSubs(std::move(subs));
  }
  return item;
}

std::vector<TaskWrapper> renderTaskTexts(std::vector<TaskWrapper> items) {
  for (TaskWrapper& item : items) {
    // Most items have neither sub-items nor a template: they stay as they are.
    const bool hasSubs = item.subs() && !item.subs()->empty();
    // A cheap first test: an item with "{{" but no "}}" still goes through renderTaskText, which
    // makes the full check and leaves its content alone.
    if (hasSubs || item.content().find("{{") != std::string::npos) {
      item = renderTaskText(item);
    }
  }
  return items;
}

std::string displayText(const TaskWrapper& item) {
  const auto& subs = item.subs();
  // Only a missing list takes this path; an empty one still goes through labelWithItems, with no
  // texts.
  if (!subs) {
    return item.content();
  }
  std::vector<std::string> texts;
  texts.reserve(subs->size());
  for (const TaskWrapper& sub : *subs) {
    texts.push_back(displayText(sub));
  }
  return services::labelWithItems(item.content(), texts);
}

}  // namespace qm::engine
