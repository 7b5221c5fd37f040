/*
 * Judges a database file after a kill from two sources: the event log tells where the kill landed,
 * the tables tell what survived. The log is reduced to a kill point and a step; each check then
 * reads the file and appends to one shared list of faults, so a run can report several. The
 * imported group is read once and handed to both checks that need it.
 */
#include "tools/killtrials/trialcheck.h"

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "data/appdatabase.h"
#include "tests/support/manualscheduler.h"
#include "tools/killtrials/trialplan.h"

namespace qm::tools {
namespace {

// The kill point and step from the event log's lines.
void readLog(const std::filesystem::path& logFile, TrialCheck& check) {
  // A log that is absent or empty yields no line, which leaves the step empty and the point at
  // starting.
  std::ifstream in(logFile);
  std::string line;
  std::string last;
  std::string step;
  while (std::getline(in, line)) {
    if (line.starts_with("op ")) {
      // After "op import 7" and "W" the step is still "import 7", because only a "done" line
      // clears it.
      step = line.substr(3);
    } else if (line.starts_with("done ")) {
      step.clear();
    }
    last = line;
  }
  check.step = step;
  if (last.empty()) {
    check.point = KillPoint::starting;
  } else if (last.starts_with("done ")) {
    check.point = KillPoint::betweenSteps;
  } else if (last.starts_with("op ")) {
    check.point = KillPoint::beforeWrites;
  } else if (last == "W") {
    check.point = KillPoint::insideTransaction;
  } else {
    // "C": the commit had begun; whether it ended the file says.
    check.point = KillPoint::committing;
  }
}

std::map<std::string, std::int64_t> countsByDate(data::AppDatabase& db, const std::string& sql) {
  std::map<std::string, std::int64_t> out;
  db.forEach(sql, [&](const data::RowView& row) { out[row.text(0)] = row.integer(1); });
  return out;
}

void checkDays(data::AppDatabase& db, std::vector<std::string>& faults) {
  const auto marks = countsByDate(
      db, "SELECT date, count(*) FROM events_in_day WHERE plan_is_updated = 1 GROUP BY date");
  const auto states =
      countsByDate(db, "SELECT date, count(*) FROM plan_state_in_days GROUP BY date");
  // The plan_pk filter keeps the imported tasks out of the per-day count.
  const auto tasks = countsByDate(
      db,
      "SELECT local_date, count(*) FROM independent_tasks WHERE plan_pk IS NOT NULL GROUP BY "
      "local_date");
  // Days come from all three tables, so rows without their mark are noticed as well as a mark
  // without its rows.
  std::set<std::string> days;
  for (const auto* counts : {&marks, &states, &tasks}) {
    for (const auto& [day, n] : *counts) {
      days.insert(day);
    }
  }
  const auto countOf = [](const std::map<std::string, std::int64_t>& counts,
                          const std::string& day) {
    const auto it = counts.find(day);
    // A day absent from one table counts as 0 there and fails the comparison instead of being
    // skipped.
    return it == counts.end() ? std::int64_t{0} : it->second;
  };
  for (const std::string& day : days) {
    const std::int64_t mark = countOf(marks, day);
    const std::int64_t stateCount = countOf(states, day);
    const std::int64_t taskCount = countOf(tasks, day);
    // With 40 plans a whole day has 1 mark, 40 states and 40 tasks; 39 tasks or a second mark make
    // it a fault.
    const bool whole =
        mark == 1 && stateCount == trial::kPlanCount && taskCount == trial::kPlanCount;
    if (!whole) {
      faults.push_back("day " + day + " is half-written: " + std::to_string(mark) + " mark(s), " +
                       std::to_string(stateCount) + " plan states, " + std::to_string(taskCount) +
                       " tasks");
    }
  }
}

// Covers plan tasks and imported tasks alike, but looks one way only: an order row whose task is
// gone is not reported.
void checkOrders(data::AppDatabase& db, std::vector<std::string>& faults) {
  const std::int64_t unordered =
      db.queryScalar<std::int64_t>(
            "SELECT count(*) FROM independent_tasks AS t WHERE NOT EXISTS (SELECT 1 FROM "
            "global_orders AS o WHERE o.entity_type = 'task' AND o.entity_uuid = t.uuid)")
          .value_or(0);
  if (unordered > 0) {
    faults.push_back(std::to_string(unordered) + " tasks have no order row");
  }
}

// The sets keep distinct values, so a whole group has one entry in each, however many rows it has.
struct Group {
  std::int64_t rows = 0;
  std::set<std::int64_t> imports;
  std::set<std::string> dates;
};

Group readGroup(data::AppDatabase& db) {
  Group group;
  std::set<model::UuidBytes> wanted;
  for (const model::UuidBytes& uuid : trial::groupUuids()) {
    wanted.insert(uuid);
  }
  db.forEach("SELECT uuid, content, local_date FROM independent_tasks WHERE plan_pk IS NULL",
             [&](const data::RowView& row) {
               if (!wanted.contains(row.uuid(0))) {
                 return;
               }
               ++group.rows;
               // Content that does not parse adds -1, so one such task among those of import 7
               // makes two imports.
               group.imports.insert(trial::importNumberOf(row.text(1)));
               group.dates.insert(row.text(2));
             });
  return group;
}

// No rows at all is accepted, as the kill may have come before an import committed; 299 of 300 is
// a fault.
void checkGroup(const Group& group, std::vector<std::string>& faults) {
  if (group.rows != 0 && group.rows != trial::kGroupSize) {
    faults.push_back("the import is half-written: " + std::to_string(group.rows) + " of " +
                     std::to_string(trial::kGroupSize) + " tasks");
  }
  if (group.imports.size() > 1) {
    faults.push_back("the group holds tasks of " + std::to_string(group.imports.size()) +
                     " different imports");
  }
  if (group.dates.size() > 1) {
    faults.push_back("the bulk move is half-written: the group lies on " +
                     std::to_string(group.dates.size()) + " dates");
  }
}

// The writes of the step the kill interrupted must all be gone.
void checkRolledBack(data::AppDatabase& db, const Group& group, const std::string& step,
                     std::vector<std::string>& faults) {
  // "import 7" splits into "import" and "7". Without a space, find returns npos: kind is the whole
  // step, and npos + 1 wraps to 0, so what is the whole step too.
  const std::string kind = step.substr(0, step.find(' '));
  const std::string what = step.substr(step.find(' ') + 1);
  if (kind == "generate") {
    // The date is bound three times and the counts are summed, so one leftover row in any of the
    // tables is enough.
    const std::int64_t stored =
        db.queryScalar<std::int64_t>(
              "SELECT (SELECT count(*) FROM events_in_day WHERE date = ?) + (SELECT count(*) "
              "FROM plan_state_in_days WHERE date = ?) + (SELECT count(*) FROM independent_tasks "
              "WHERE plan_pk IS NOT NULL AND local_date = ?)",
              what, what, what)
            .value_or(0);
    if (stored > 0) {
      faults.push_back("the interrupted generation of " + what + " left rows");
    }
  } else if (kind == "import") {
    // Rows of an earlier import may stay: with import 7 interrupted, a group of import 6 passes.
    if (group.imports.contains(std::stoll(what))) {
      faults.push_back("the interrupted import " + what + " left rows");
    }
  } else if (kind == "move") {
    // Relies on the target differing from the date the group had before; otherwise an untouched
    // group would be reported.
    if (group.dates.contains(what)) {
      faults.push_back("the interrupted move to " + what + " left rows moved");
    }
  } else if (kind == "reset") {
    // Reversed against the other kinds: the rows must still be there, so an empty table is the
    // fault.
    if (db.queryScalar<std::int64_t>("SELECT count(*) FROM events_in_day").value_or(0) == 0) {
      faults.push_back("the interrupted removal of the generated days stayed");
    }
  } else if (kind == "setup") {
    if (db.queryScalar<std::int64_t>("SELECT count(*) FROM plan_infos").value_or(0) != 0) {
      faults.push_back("the interrupted setup left plans");
    }
  }
}

}  // namespace

const char* killPointName(KillPoint point) {
  switch (point) {
    case KillPoint::starting:
      return "starting";
    case KillPoint::beforeWrites:
      return "before-writes";
    case KillPoint::insideTransaction:
      return "inside-transaction";
    case KillPoint::committing:
      return "committing";
    case KillPoint::betweenSteps:
      return "between-steps";
  }
  return "unknown";
}

TrialCheck checkTrialFile(const std::filesystem::path& file, const std::filesystem::path& logFile) {
  TrialCheck check;
  readLog(logFile, check);
  // Declared before the database, so it is destroyed after it.
  test::ManualScheduler scheduler;
  data::AppDatabase db(file, scheduler);
  try {
    const std::string integrity =
        db.queryScalar<std::string>("PRAGMA integrity_check").value_or("no answer");
    // The later checks would draw conclusions from damaged tables, so a failed integrity check
    // ends the run with this fault alone.
    if (integrity != "ok") {
      check.faults.push_back("integrity check: " + integrity);
      return check;
    }
    checkDays(db, check.faults);
    checkOrders(db, check.faults);
    const Group group = readGroup(db);
    checkGroup(group, check.faults);
    // A kill while committing may leave the old state or the new one, so only a kill before the
    // commit demands a rollback.
    if (check.point == KillPoint::insideTransaction) {
      checkRolledBack(db, group, check.step, check.faults);
    }
  } catch (const std::exception& e) {
    // A failing query becomes a fault beside those already found, instead of reaching the caller
    // as an exception.
    check.faults.push_back(std::string("the file cannot be read: ") + e.what());
  }
  return check;
}

}  // namespace qm::tools
