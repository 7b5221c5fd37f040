#include "infer/evaluator.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

#include "model/clocktime.h"
#include "model/planvalidation.h"

namespace qm::infer {
namespace {

// A delay is looked for this many days back.
constexpr std::int64_t kDelayLookBack = 31;
// `before` looks this many days ahead.
constexpr std::int64_t kBeforeLookAhead = 366;
// `after` offsets beyond this (some 2,700 years) never hold.
constexpr std::int64_t kAfterLimit = 1'000'000;
// The longest reason a failed plan's states carry.
constexpr std::size_t kMaxReasonBytes = 300;
// Verdicts kept outside the block around the range before the request counts as unbounded.
constexpr std::size_t kFarLimit = 4'000'000;

std::string positionsText(const std::vector<std::size_t>& positions) {
  std::string text;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) {
      text += i + 1 == positions.size() ? " and " : ", ";
    }
    text += std::to_string(positions[i] + 1);
  }
  return text;
}

}  // namespace

Evaluator::Evaluator(const std::vector<InferPlan>& plans, std::int64_t firstDay,
                     std::int64_t dayCount, DayCalendar& calendar)
    : m_calendar(calendar),
      m_firstDay(firstDay),
      m_lastDay(firstDay + dayCount - 1),
      m_windowFirst(firstDay - kDelayLookBack - 1),
      m_windowLength(dayCount + kDelayLookBack + 1 + kBeforeLookAhead + 1),
      m_window(plans.size()),
      m_far(plans.size()) {
  std::unordered_map<std::string, std::vector<std::size_t>> carriers;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    for (const std::string& tag : plans[i].tag) {
      auto& list = carriers[tag];
      if (list.empty() || list.back() != i) {
        list.push_back(i);
      }
    }
  }
  m_plans.resize(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    compile(i, plans, carriers);
  }
  markCycles();
}

void Evaluator::compile(std::size_t index, const std::vector<InferPlan>& plans,
                        const std::unordered_map<std::string, std::vector<std::size_t>>& carriers) {
  Plan& plan = m_plans[index];
  const InferPlan& source = plans[index];
  plan.source = &source;
  plan.delNext = m_firstDay;
  plan.matchAll = source.match == "all";

  // The plans other than this one that carry a tag: a plan never waits on itself.
  const auto othersWith = [&](const std::string& tag) {
    std::vector<std::size_t> others;
    if (const auto found = carriers.find(tag); found != carriers.end()) {
      for (const std::size_t other : found->second) {
        if (other != index) {
          others.push_back(other);
        }
      }
    }
    return others;
  };

  std::string problems;
  // The engine places the plan's task by its "at"; a clock time there that is no clock time
  // would give a task at a time nobody wrote, or none, without a word. Said here instead, in
  // the task the failed plan gives, with the message plan validation gives.
  if (source.at) {
    if (const auto problem = model::clockTimeProblem(*source.at)) {
      problems = "at: " + problem->english;
    }
  }
  for (std::size_t i = 0; i < source.trigger.size(); ++i) {
    const model::TriggerModel& trigger = source.trigger[i];
    for (const std::string& message : model::validateTrigger(trigger)) {
      problems += problems.empty() ? "" : "; ";
      problems += "trigger[" + std::to_string(i + 1) + "]: " + message;
    }
    Rule rule;
    if (const auto* date = trigger.asDateRP()) {
      rule.kind = Rule::Kind::date;
      for (const auto& [items, target] :
           {std::pair{&date->every, &rule.every}, std::pair{&date->on, &rule.once}}) {
        if (!*items) {
          continue;
        }
        for (const std::string& item : **items) {
          if (auto value = DateValue::parse(item)) {
            target->push_back(*value);
          }
        }
      }
      rule.onceScan.next = m_firstDay;
    } else if (const auto* period = trigger.asAdvancedRP()) {
      rule.kind = Rule::Kind::period;
      try {
        rule.period = PeriodRule::compile(*period);
      } catch (const std::invalid_argument&) {
        rule.kind = Rule::Kind::never;  // validation above has said why
      }
    } else if (const auto* depend = trigger.asDependP()) {
      rule.kind = Rule::Kind::depend;
      rule.carriers = othersWith(depend->ifValue);
      if (depend->before) {
        rule.before = true;
        rule.offset = parseDaySpec(*depend->before, false);
      } else if (depend->after) {
        rule.offset = parseDaySpec(*depend->after, false);
      }
    }
    plan.rules.push_back(std::move(rule));
  }
  if (!problems.empty()) {
    fail(plan, "The plan cannot be evaluated: " + problems);
  }

  const auto conditions = [&](const std::optional<std::vector<std::string>>& items) {
    std::vector<Condition> list;
    if (items) {
      for (const std::string& item : *items) {
        Condition condition;
        condition.date = DateValue::parse(item);
        if (!condition.date) {
          condition.carriers = othersWith(item);
        }
        list.push_back(std::move(condition));
      }
    }
    return list;
  };
  plan.except = conditions(source.except);
  plan.delayIf = conditions(source.delayIf);
  plan.startIf = conditions(source.startIf);
  plan.stopIf = conditions(source.stopIf);
  plan.delIf = conditions(source.delIf);
}

void Evaluator::fail(Plan& plan, std::string message) {
  // The reason goes into every day's state of the plan: a long one (a cycle of a thousand
  // plans, a plan of many bad rules) is cut, after a whole UTF-8 character.
  if (message.size() > kMaxReasonBytes) {
    std::size_t cut = kMaxReasonBytes;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    message.resize(cut);
    message += "...";
  }
  plan.error = std::move(message);
}

void Evaluator::markCycles() {
  // Tarjan's strongly connected components over "waits on" edges: the plans whose firing a
  // plan's rules or conditions ask about.
  const std::size_t count = m_plans.size();
  std::vector<std::vector<std::size_t>> edges(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Plan& plan = m_plans[i];
    for (const Rule& rule : plan.rules) {
      edges[i].insert(edges[i].end(), rule.carriers.begin(), rule.carriers.end());
    }
    for (const auto* list :
         {&plan.except, &plan.delayIf, &plan.startIf, &plan.stopIf, &plan.delIf}) {
      for (const Condition& condition : *list) {
        edges[i].insert(edges[i].end(), condition.carriers.begin(), condition.carriers.end());
      }
    }
  }
  constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(count, kUnseen);
  std::vector<std::size_t> low(count, 0);
  std::vector<bool> onStack(count, false);
  std::vector<std::size_t> stack;
  std::size_t next = 0;
  // Explicit frames: a chain of a thousand plans must not exhaust the call stack.
  struct Frame {
    std::size_t node;
    std::size_t edge;
  };
  for (std::size_t root = 0; root < count; ++root) {
    if (order[root] != kUnseen) {
      continue;
    }
    std::vector<Frame> frames{{root, 0}};
    order[root] = low[root] = next++;
    stack.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::size_t node = frame.node;
      if (frame.edge < edges[node].size()) {
        const std::size_t to = edges[node][frame.edge++];
        if (order[to] == kUnseen) {
          order[to] = low[to] = next++;
          stack.push_back(to);
          onStack[to] = true;
          frames.push_back({to, 0});
        } else if (onStack[to]) {
          low[node] = std::min(low[node], order[to]);
        }
        continue;
      }
      if (low[node] == order[node]) {
        std::vector<std::size_t> component;
        std::size_t member;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = false;
          component.push_back(member);
        } while (member != node);
        if (component.size() > 1) {
          std::sort(component.begin(), component.end());
          const std::string message =
              "The plan cannot be evaluated: dependency cycle among plans " +
              positionsText(component);
          for (const std::size_t m : component) {
            fail(m_plans[m], message);
          }
        }
      }
      frames.pop_back();
      if (!frames.empty()) {
        low[frames.back().node] = std::min(low[frames.back().node], low[node]);
      }
    }
  }
}

Evaluator::Verdict Evaluator::verdict(std::size_t plan, std::int64_t day) {
  Verdict* slot = nullptr;
  const std::int64_t offset = day - m_windowFirst;
  if (offset >= 0 && offset < m_windowLength) {
    auto& block = m_window[plan];
    if (block.empty()) {
      block.resize(static_cast<std::size_t>(m_windowLength));
    }
    slot = &block[static_cast<std::size_t>(offset)];
  } else {
    auto& far = m_far[plan];
    const auto found = far.find(day);
    if (found != far.end()) {
      return found->second;
    }
    if (++m_farCount > kFarLimit) {
      throw TooMuchWork{};
    }
  }
  if (slot && slot->outcome != unknown) {
    return *slot;
  }
  Verdict result;
  try {
    result = decide(plan, day);
  } catch (const std::exception& e) {
    // A rule that fails (a day beyond the calendar) fails its plan, never the whole answer.
    fail(m_plans[plan], std::string("The plan cannot be evaluated: ") + e.what());
    result = Verdict{.outcome = failed};
  }
  if (slot) {
    *slot = result;
  } else {
    m_far[plan].emplace(day, result);
  }
  return result;
}

Evaluator::Verdict Evaluator::decide(std::size_t index, std::int64_t day) {
  Plan& plan = m_plans[index];
  const InferPlan& source = *plan.source;
  Verdict v{.outcome = handled};
  if (plan.error) {
    v.outcome = failed;
    return v;
  }
  if (source.off) {
    return v;
  }
  if (deletedBefore(plan, day)) {
    v.gone = true;
    v.needDel = true;
    return v;
  }
  if (holds(plan.delIf, day)) {
    v.needDel = true;
    return v;
  }
  v.active = activationOn(index, day);
  const bool active =
      v.active >= 0 ? v.active == 1 : source.active.value_or(!source.startIf.has_value());
  if (!active || holds(plan.except, day)) {
    return v;
  }
  if (source.maxCount && *source.maxCount <= 0) {
    return v;
  }
  v.triggered = triggersHold(plan, day);
  if (holds(plan.delayIf, day)) {
    if (v.triggered) {
      v.outcome = delayed;
    }
    return v;
  }
  if (!plan.delayIf.empty()) {
    // A run delayed on one of the days just before, while the delay held every day since.
    for (std::int64_t back = 1; back <= kDelayLookBack; ++back) {
      if (!holds(plan.delayIf, day - back)) {
        break;
      }
      if (verdict(index, day - back).outcome == delayed) {
        v.pendingBack = static_cast<std::uint8_t>(back);
        break;
      }
    }
  }
  if (!v.triggered && v.pendingBack == 0) {
    return v;
  }
  v.outcome = v.pendingBack > 0 ? delayedFired : fired;
  if (source.sleep && *source.sleep > 0) {
    v.outcome = slept;
  }
  return v;
}

bool Evaluator::fires(std::size_t plan, std::int64_t day) {
  const Outcome outcome = verdict(plan, day).outcome;
  return outcome == fired || outcome == delayedFired;
}

bool Evaluator::anyFires(const std::vector<std::size_t>& plans, std::int64_t day) {
  return std::any_of(plans.begin(), plans.end(),
                     [&](std::size_t plan) { return fires(plan, day); });
}

bool Evaluator::holds(const std::vector<Condition>& list, std::int64_t day) {
  for (const Condition& condition : list) {
    if (condition.date ? condition.date->matches(m_calendar.at(day))
                       : anyFires(condition.carriers, day)) {
      return true;
    }
  }
  return false;
}

bool Evaluator::onceHolds(Rule& rule, std::int64_t day) {
  if (rule.once.empty() || day < m_firstDay) {
    return false;
  }
  OnceScan& scan = rule.onceScan;
  while (!scan.first && scan.next <= day) {
    const DayInfo& info = m_calendar.at(scan.next);
    if (std::any_of(rule.once.begin(), rule.once.end(),
                    [&](const DateValue& value) { return value.matches(info); })) {
      scan.first = scan.next;
    }
    ++scan.next;
  }
  return scan.first == day;
}

bool Evaluator::dependHolds(const Rule& rule, std::int64_t day) {
  if (rule.carriers.empty()) {
    return false;
  }
  if (!rule.offset) {
    return anyFires(rule.carriers, day);
  }
  const DaySpec& daySpec = *rule.offset;
  if (daySpec.weekday == 0) {
    const std::int64_t k = daySpec.count.value_or(1);
    if (rule.before) {
      return k <= kBeforeLookAhead && anyFires(rule.carriers, day + k);
    }
    return k <= kAfterLimit && anyFires(rule.carriers, day - k);
  }
  if (weekdayFromDays(day) != daySpec.weekday) {
    return false;
  }
  // The K-th such weekday after a firing day e is this day when e lies in the week of days
  // 7K to 7K - 6 before it; the K-th before e when e lies 7K - 6 to 7K days after it.
  const std::int64_t k = std::max<std::int64_t>(daySpec.count.value_or(1), 1);
  if (rule.before) {
    if (7 * (k - 1) + 1 > kBeforeLookAhead) {
      return false;
    }
    const std::int64_t last = std::min(7 * k, kBeforeLookAhead);
    for (std::int64_t ahead = 7 * (k - 1) + 1; ahead <= last; ++ahead) {
      if (anyFires(rule.carriers, day + ahead)) {
        return true;
      }
    }
    return false;
  }
  if (k > kAfterLimit / 7) {
    return false;
  }
  for (std::int64_t back = 7 * k; back > 7 * (k - 1); --back) {
    if (anyFires(rule.carriers, day - back)) {
      return true;
    }
  }
  return false;
}

bool Evaluator::ruleHolds(Rule& rule, std::int64_t day) {
  switch (rule.kind) {
    case Rule::Kind::date: {
      const DayInfo& info = m_calendar.at(day);
      if (std::any_of(rule.every.begin(), rule.every.end(),
                      [&](const DateValue& value) { return value.matches(info); })) {
        return true;
      }
      return onceHolds(rule, day);
    }
    case Rule::Kind::period:
      return rule.period->holds(day);
    case Rule::Kind::depend:
      return dependHolds(rule, day);
    case Rule::Kind::never:
      return false;
  }
  return false;
}

bool Evaluator::triggersHold(Plan& plan, std::int64_t day) {
  if (plan.rules.empty()) {
    return false;
  }
  for (Rule& rule : plan.rules) {
    const bool held = ruleHolds(rule, day);
    if (plan.matchAll && !held) {
      return false;
    }
    if (!plan.matchAll && held) {
      return true;
    }
  }
  return plan.matchAll;
}

bool Evaluator::deletedBefore(Plan& plan, std::int64_t day) {
  if (plan.delIf.empty()) {
    return false;
  }
  while (!plan.deletedOn && plan.delNext < day) {
    if (holds(plan.delIf, plan.delNext)) {
      plan.deletedOn = plan.delNext;
    }
    ++plan.delNext;
  }
  return plan.deletedOn && *plan.deletedOn < day;
}

std::int8_t Evaluator::activationOn(std::size_t index, std::int64_t day) {
  Plan& plan = m_plans[index];
  if (day < m_firstDay) {
    // The sent value already holds what the days before the range changed: such a day sees
    // only its own conditions.
    return holds(plan.stopIf, day) ? 0 : (holds(plan.startIf, day) ? 1 : -1);
  }
  if (plan.stopIf.empty() && plan.startIf.empty()) {
    return -1;
  }
  // Scanned once per plan, forward from the first day. The conditions ask other plans only (a
  // plan that waits on itself through them is in a cycle and never gets here), so the scan is
  // not entered again while it runs.
  while (m_firstDay + static_cast<std::int64_t>(plan.activation.size()) <= day) {
    const std::size_t scanned = plan.activation.size();
    const std::int64_t next = m_firstDay + static_cast<std::int64_t>(scanned);
    std::int8_t latest = scanned == 0 ? -1 : plan.activation.back();
    if (holds(plan.stopIf, next)) {
      latest = 0;
    } else if (holds(plan.startIf, next)) {
      latest = 1;
    }
    if (plan.activation.size() == scanned) {
      plan.activation.push_back(latest);
    }
  }
  return plan.activation[static_cast<std::size_t>(day - m_firstDay)];
}

model::Json Evaluator::diffOf(std::size_t index, std::int64_t day, const Verdict& v) {
  const Plan& plan = m_plans[index];
  const InferPlan& source = *plan.source;
  model::Json diff = model::Json::object();
  if (v.active >= 0) {
    diff["active"] = v.active == 1;
  }
  // Counters move and one-shot rules go only with the day whose states the engine applies.
  if (day != m_lastDay) {
    return diff;
  }
  if (v.outcome == slept) {
    const std::int64_t left = *source.sleep - 1;
    diff["sleep"] = left > 0 ? model::Json(left) : model::Json(nullptr);
    return diff;
  }
  if (v.outcome != fired && v.outcome != delayedFired) {
    return diff;
  }
  if (source.maxCount) {
    if (*source.maxCount == 1) {
      diff["off"] = true;
      diff["max_count"] = nullptr;
    } else {
      diff["max_count"] = *source.maxCount - 1;
    }
  }
  model::Json triggers = model::Json::array();
  bool removed = false;
  for (std::size_t i = 0; i < m_plans[index].rules.size(); ++i) {
    Rule& rule = m_plans[index].rules[i];
    const bool firedThrough = rule.kind == Rule::Kind::date &&
                              ((v.triggered && onceHolds(rule, day)) ||
                               (v.pendingBack > 0 && onceHolds(rule, day - v.pendingBack)));
    if (!firedThrough) {
      triggers.push_back("_");
      continue;
    }
    // Validation keeps `every` and `on` apart, so the whole trigger is used up.
    removed = true;
    triggers.push_back(nullptr);
  }
  if (removed) {
    diff["trigger"] = std::move(triggers);
  }
  return diff;
}

void Evaluator::evaluateRange() {
  for (std::int64_t day = m_firstDay; day <= m_lastDay; ++day) {
    for (std::size_t plan = 0; plan < m_plans.size(); ++plan) {
      verdict(plan, day);
    }
  }
}

Evaluator::DayState Evaluator::stateOf(std::size_t plan, std::int64_t day) {
  // A plan that failed on any day fails on all of them, whatever was decided before.
  const Verdict v = m_plans[plan].error ? Verdict{.outcome = failed} : verdict(plan, day);
  DayState out;
  out.gone = v.gone;
  out.state = model::PlanState::beenHandledDefault();
  switch (v.outcome) {
    case fired:
      out.state.status = model::PlanStatus::shouldOutput;
      break;
    case delayed:
      out.state.status = model::PlanStatus::shouldDelay;
      break;
    case delayedFired:
      out.state.status = model::PlanStatus::delayOutput;
      break;
    case failed:
      out.state.status = model::PlanStatus::catchException;
      break;
    default:
      break;
  }
  if (v.needDel) {
    out.state.needDel = true;
  }
  if (v.outcome == failed) {
    out.state.code = 1;
    out.state.content = m_plans[plan].error.value_or("The plan cannot be evaluated");
  }
  model::Json diff = diffOf(plan, day, v);
  if (!diff.empty()) {
    out.state.diff = model::JsonValue(std::move(diff));
  }
  return out;
}

}  // namespace qm::infer
