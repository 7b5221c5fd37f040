#include "data/daypredicate.h"

#include "data/column.h"
#include "model/datefunctions.h"
#include "model/partialdatetime.h"

namespace qm::data {

namespace {

std::string column(std::string_view table, std::string_view name) {
  return quoteIdentifier(table) + "." + quoteIdentifier(name);
}

}  // namespace

std::string dayPredicateSql(std::string_view table) {
  const std::string localDate = column(table, "local_date");
  const std::string timeType = column(table, "time_type");
  const std::string startAtUtc = column(table, "start_at_utc");
  // Two OR terms, one per index (local_date and start_at_utc), so that SQLite can answer each
  // from its own index instead of scanning the whole history.
  return "((" + localDate + " = ? AND (" + timeType + " = 'floating' OR (" + timeType +
         " = 'absolute' AND " + startAtUtc + " = 0))) OR (" + timeType + " = 'absolute' AND " +
         startAtUtc + " >= ? AND " + startAtUtc + " < ?))";
}

DayPredicate dayPredicate(std::string_view table, const model::DateTime& date,
                          const std::optional<std::string>& zone) {
  const model::PartialDateTime day = model::PartialDateTime::fromParts(date, std::nullopt, zone);
  DayPredicate out;
  out.sql = dayPredicateSql(table);
  out.key = model::dateKey(date);
  out.startMs = day.thisDayStartTs();
  out.endMs = day.nextDayStartTs();
  return out;
}

std::string noDatePredicate(std::string_view table) {
  std::string sql = "(";
  sql += column(table, "local_date");
  sql += " = '' AND ";
  sql += column(table, "start_at_utc");
  sql += " = 0)";
  return sql;
}

}  // namespace qm::data
