/*
 * Sorts a typed text into a preview kind by a chain of tests in which the first match wins: blank,
 * tag prefix, faulty clock time, then a time the model can resolve. Only when all of these fail
 * does it look for the reason, telling a known word missing from the day's table from plain
 * nonsense.
 */
#include "pages/common/timewordpreview.h"

#include <nlohmann/json.hpp>

#include "engine/timewordtables.h"
#include "model/attime.h"
#include "model/settingsmodel.h"

namespace qm::pages {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

TimeWordPreview previewTimeWord(std::string_view text, const model::SettingsModel& settings,
                                const model::DateTime& now) {
  const std::string_view bare = trimmed(text);
  if (bare.empty()) {
    return {};
  }
  // The prefix alone decides, so "after_" with no tag behind it counts as well.
  if (startsWith(bare, "after_") || startsWith(bare, "before_")) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::noClockTime};
  }
  if (auto problem = model::clockTimeProblem(bare)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::notAClockTime,
                           .problem = std::move(problem)};
  }
  const model::Json tables = engine::timeWordTables(settings, now);
  // An empty zone counts as none. The view points into the settings' own string, so it is valid
  // only while they live.
  const std::optional<std::string_view> zone =
      settings.timezone && !settings.timezone->empty()
          ? std::optional<std::string_view>(*settings.timezone)
          : std::nullopt;
  if (auto at = model::resolveAtTime(now, std::string(text), &tables, zone)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::time, .at = std::move(at)};
  }
  // A word of the table that the day's table lacks: the sun does not rise or set there today.
  const std::string_view name = trimmed(bare.substr(0, bare.find_first_of("+-")));
  const std::string key(name);
  if (model::defaultTimeWordTable().contains(key) && !tables.contains(key)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::absentToday};
  }
  return TimeWordPreview{.kind = TimeWordPreview::Kind::invalid};
}

}  // namespace qm::pages
