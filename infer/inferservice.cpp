/*
 * Answers one inference request with a list of days. The body is parsed into a request, evaluate()
 * settles the zone and the first day, an Evaluator works through the plans over the whole range,
 * and each day then gathers its states and tables into one entry. A fault in the request travels
 * as a FormatException up to the outermost function, which makes it a 400; another standard
 * exception becomes a 500.
 */
#include "infer/inferservice.h"

#include <date/tz.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "infer/daycalendar.h"
#include "infer/daytables.h"
#include "infer/evaluator.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/timezones.h"

namespace qm::infer {
namespace {

// The zone offset written at the end of a date-time text, in seconds; none when the text has
// no zone designator. The text has been read by DateTime::parseIso already.
std::optional<int> writtenOffset(std::string_view text) {
  if (!text.empty() && text.back() == 'Z') {
    return 0;
  }
  const std::size_t time = text.find_first_of("T ");
  if (time == std::string_view::npos) {
    return std::nullopt;
  }
  // The search starts at the time separator because the date has hyphens of its own: in
  // 2024-05-01T08:00:00+08:00 a search from the front would stop right after 2024.
  const std::size_t sign = text.find_first_of("+-", time);
  if (sign == std::string_view::npos) {
    return std::nullopt;
  }
  // Keeping just the digits makes +05:30 and +0530 the same 0530, which is 5 * 3600 + 30 * 60 =
  // 19800. A bare +08 has no minute digits and gives 28800.
  std::string digits;
  for (const char c : text.substr(sign + 1)) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    }
  }
  const int hours = digits.size() >= 2 ? std::atoi(digits.substr(0, 2).c_str()) : 0;
  const int minutes = digits.size() >= 4 ? std::atoi(digits.substr(2, 2).c_str()) : 0;
  const int seconds = hours * 3600 + minutes * 60;
  return text[sign] == '-' ? -seconds : seconds;
}

// Without a zone name the days are those of the start's own offset: a whole-hour offset has
// a fixed zone of its own, anything else falls back to UTC.
const date::time_zone* zoneOfOffset(int offsetSeconds) {
  // 19800 (+05:30) leaves 1800 over and takes UTC; 28800 divides evenly into 8 and becomes
  // Etc/GMT-8.
  if (offsetSeconds == 0 || offsetSeconds % 3600 != 0) {
    return model::utcZone();
  }
  const int hours = offsetSeconds / 3600;
  // The fixed zones' names carry the opposite sign: Etc/GMT-8 is eight hours ahead of UTC.
  const std::string name =
      std::string("Etc/GMT") + (hours > 0 ? "-" : "+") + std::to_string(hours > 0 ? hours : -hours);
  // The time zone database has these names from 12 hours behind UTC to 14 ahead, so a whole-hour
  // offset outside that finds no zone.
  const date::time_zone* zone = model::tryFindZone(name);
  return zone != nullptr ? zone : model::utcZone();
}

}  // namespace

std::vector<model::NewScheduleAndState> evaluate(const InferRequest& request) {
  // The limits are tested here as well as in the parser because evaluate() also takes requests put
  // together in code, and buildInferRequest tests none of them.
  if (request.lastForDays < 1 || request.lastForDays > kMaxInferDays) {
    throw model::FormatException("\"range.last_for_days\" must be between 1 and " +
                                 std::to_string(kMaxInferDays) + ", not " +
                                 std::to_string(request.lastForDays));
  }
  if (request.plans.size() > kMaxInferPlans) {
    throw model::FormatException("Too many plans: " + std::to_string(request.plans.size()) +
                                 " (at most " + std::to_string(kMaxInferPlans) + ")");
  }
  checkInferPlanDays(request.plans.size(), request.lastForDays);
  const auto start = model::DateTime::parseIso(request.startFrom);
  if (!start) {
    throw model::FormatException("\"range.start_from\" is not a valid date-time: " +
                                 request.startFrom);
  }
  const std::optional<int> offset = writtenOffset(request.startFrom);
  const date::time_zone* zone = nullptr;
  if (request.timezone) {
    try {
      zone = model::findZone(*request.timezone);
    } catch (const model::UnknownZoneError& e) {
      // Rethrown as a FormatException so that handleInferRequest answers an unknown name with 400
      // and not with 500.
      throw model::FormatException(e.what());
    }
  } else {
    zone = zoneOfOffset(offset.value_or(0));
  }
  // Day 1: the start's date in the zone; a start without a designator is read as written.
  model::DateTime first = *start;
  // Without a zone name the instant is shifted by the written offset and read as UTC, which gives
  // back the date in the text: 2024-05-01T23:30:00-05:00 stays 1 May, though the instant is 04:30
  // on 2 May in UTC.
  if (offset) {
    first = request.timezone
                ? start->toZone(zone)
                : model::DateTime::utcFromMicros(start->microsSinceEpoch() +
                                                 static_cast<std::int64_t>(*offset) * 1'000'000);
  }
  const std::int64_t firstDay = daysFromCivil(first.year(), first.month(), first.day());

  DayCalendar calendar;
  Evaluator evaluator(request.plans, firstDay, request.lastForDays, calendar);
  if (request.withStates) {
    try {
      evaluator.evaluateRange();
    } catch (const Evaluator::TooMuchWork&) {
      throw model::FormatException(
          "The plans' dependencies reach too far beyond the range to be evaluated");
    }
  }
  std::optional<GeoLocation> place;
  if (request.location) {
    place = GeoLocation{(*request.location)[0], (*request.location)[1]};
    if (!isValidLocation(*place)) {
      throw model::FormatException("\"location\" is out of range");
    }
  }
  std::optional<DayTables> tables;
  if (request.withTable) {
    tables.emplace(zone, place, firstDay, request.lastForDays);
  }

  std::vector<model::NewScheduleAndState> days;
  days.reserve(static_cast<std::size_t>(request.lastForDays));
  for (std::int64_t day = firstDay; day < firstDay + request.lastForDays; ++day) {
    const CivilDate date = civilFromDays(day);
    model::NewScheduleAndState answer;
    // The offset in the text is the zone's on that day, so it can change within one answer when
    // daylight saving time starts or ends.
    answer.date =
        formatInferDateTime(model::DateTime::zoned(zone, date.year, date.month, date.day));
    if (request.withStates) {
      answer.planStates.reserve(request.plans.size());
      for (std::size_t plan = 0; plan < request.plans.size(); ++plan) {
        Evaluator::DayState state = evaluator.stateOf(plan, day);
        // Leaving out a deleted plan shortens the list, so a position in planStates need not be
        // the plan's index in the request.
        if (!state.gone) {
          answer.planStates.push_back(std::move(state.state));
        }
      }
    }
    if (tables) {
      answer.tables = model::JsonValue(tables->tablesOf(day, calendar));
    }
    days.push_back(std::move(answer));
  }
  return days;
}

// The detail may quote request bytes that are not UTF-8. The replace handler swaps them for
// U+FFFD, where the strict default would throw, and here that could happen inside a catch block.
std::string inferErrorBody(std::string_view detail) {
  model::Json body = model::Json::object();
  body["detail"] = std::string(detail);
  return body.dump(-1, ' ', false, model::Json::error_handler_t::replace);
}

// Handlers are tried in order, so the one for FormatException has to stay ahead of the general
// one. The general one logs the exception's text and sends the caller a fixed sentence instead.
InferResponse handleInferRequest(std::string_view body) {
  try {
    const InferRequest request = InferRequest::parse(body);
    std::string answer = inferAnswerToJson(evaluate(request))
                             .dump(-1, ' ', false, model::Json::error_handler_t::replace);
    if (answer.size() > kMaxInferAnswerBytes) {
      // Only plans that fail with long reasons on many days come this far.
      return InferResponse{400, inferErrorBody("The answer would be larger than " +
                                               std::to_string(kMaxInferAnswerBytes >> 20) +
                                               " MiB: ask for fewer days or plans")};
    }
    return InferResponse{200, std::move(answer)};
  } catch (const model::FormatException& e) {
    return InferResponse{400, inferErrorBody(e.what())};
  } catch (const std::exception& e) {
    model::logError(std::string("Inference request failed: ") + e.what());
    return InferResponse{500, inferErrorBody("The inference service failed to answer")};
  }
}

}  // namespace qm::infer
