#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "infer/datevalue.h"
#include "infer/daycalendar.h"
#include "infer/dayspec.h"
#include "infer/periodrule.h"
#include "infer/protocol.h"
#include "model/planstatus.h"

namespace qm::infer {

// Decides, for every day of a range and every plan, whether the plan fires, from the rules of
// the plans alone: a pure function of the plans, the range and nothing else. Days are counted
// from 1970-01-01 in the request's zone; each plan's verdicts are worked out once per day and
// kept, as dependencies and delays ask for the same days again.
class Evaluator {
 public:
  Evaluator(const std::vector<InferPlan>& plans, std::int64_t firstDay, std::int64_t dayCount,
            DayCalendar& calendar);

  // Decides every plan on every day of the range. Throws TooMuchWork.
  void evaluateRange();

  // After evaluateRange: the verdict of a plan on a day of the range as the answer gives it: its
  // state and whether the plan was deleted on an earlier day of the range (and so has no entry that
  // day).
  struct DayState {
    bool gone = false;
    model::PlanState state{};
  };
  DayState stateOf(std::size_t plan, std::int64_t day);

  // Thrown when the rules reach so far from the range that the work would be unbounded.
  struct TooMuchWork {};

 private:
  // A condition list item: a date value, or the plans (other than the one asking) that carry
  // the tag.
  struct Condition {
    std::optional<DateValue> date{};
    std::vector<std::size_t> carriers{};
  };
  struct OnceScan {
    std::int64_t next = 0;
    std::optional<std::int64_t> first{};
  };
  struct Rule {
    enum class Kind { date, period, depend, never } kind = Kind::never;
    std::vector<DateValue> every{};
    std::vector<DateValue> once{};
    OnceScan onceScan{};
    std::optional<PeriodRule> period{};
    std::vector<std::size_t> carriers{};
    std::optional<DaySpec> offset{};
    bool before = false;
  };
  struct Plan {
    const InferPlan* source = nullptr;
    std::optional<std::string> error{};
    std::vector<Rule> rules{};
    bool matchAll = false;
    std::vector<Condition> except, delayIf, startIf, stopIf, delIf;
    // Days of the range scanned for del_if, and the first one on which it held.
    std::int64_t delNext = 0;
    std::optional<std::int64_t> deletedOn{};
    // From the first day of the range on, one entry per day scanned: the `active` value that the
    // latest start_if or stop_if of those days set, -1 while none has held.
    std::vector<std::int8_t> activation{};
  };
  enum Outcome : std::uint8_t { unknown, handled, fired, delayed, delayedFired, slept, failed };
  // Kept small: a long range of many plans holds one per plan and day.
  struct Verdict {
    Outcome outcome = unknown;
    bool gone = false;
    bool needDel = false;
    // The rules held on the day itself.
    bool triggered = false;
    // -1 unchanged, else the `active` value that start_if / stop_if set: on a day of the range
    // or after it, the latest change since the range's first day.
    std::int8_t active = -1;
    // For a delayed run: how many days back the delayed day lies.
    std::uint8_t pendingBack = 0;
  };

  void compile(std::size_t index, const std::vector<InferPlan>& plans,
               const std::unordered_map<std::string, std::vector<std::size_t>>& carriers);
  void markCycles();
  Verdict verdict(std::size_t plan, std::int64_t day);
  Verdict decide(std::size_t plan, std::int64_t day);
  bool fires(std::size_t plan, std::int64_t day);
  bool anyFires(const std::vector<std::size_t>& plans, std::int64_t day);
  bool holds(const std::vector<Condition>& list, std::int64_t day);
  bool ruleHolds(Rule& rule, std::int64_t day);
  bool onceHolds(Rule& rule, std::int64_t day);
  bool dependHolds(const Rule& rule, std::int64_t day);
  bool triggersHold(Plan& plan, std::int64_t day);
  bool deletedBefore(Plan& plan, std::int64_t day);
  std::int8_t activationOn(std::size_t plan, std::int64_t day);
  void fail(Plan& plan, std::string message);
  model::Json diffOf(std::size_t plan, std::int64_t day, const Verdict& verdict);

  std::vector<Plan> m_plans;
  DayCalendar& m_calendar;
  std::int64_t m_firstDay;
  std::int64_t m_lastDay;
  // Verdicts of the days near the range in one block per plan, the rare far ones in a map.
  std::int64_t m_windowFirst;
  std::int64_t m_windowLength;
  std::vector<std::vector<Verdict>> m_window;
  std::vector<std::unordered_map<std::int64_t, Verdict>> m_far;
  std::size_t m_farCount = 0;
};

}  // namespace qm::infer
