/*
 * Builds list items of either kind and answers questions about them without the caller having to
 * know which kind it holds. The two factories move their arguments into one alternative of the
 * variant m_item; the accessors then hand a pair of lambdas to when(), which runs the one for the
 * held alternative. For a potential task some answers come from the task itself, while its tags,
 * style and progress account come from the plan stored beside it. Nothing here alters an existing
 * item: copyWithSubs builds a new one.
 */
#include "model/taskwrapper.h"

#include "model/errors.h"

namespace qm::model {

TaskWrapper TaskWrapper::pTask(std::int64_t seq, PTask pTask, Plan plan, Subs subs) {
  return TaskWrapper(PTaskItem{
      .seq = seq, .pTask = std::move(pTask), .plan = std::move(plan), .subs = std::move(subs)});
}

TaskWrapper TaskWrapper::task(std::int64_t seq, Task task, Subs subs) {
  return TaskWrapper(TaskItem{.seq = seq, .task = std::move(task), .subs = std::move(subs)});
}

bool TaskWrapper::isPTask() const {
  return when([](std::int64_t, const PTask&, const Plan&, const Subs&) { return true; },
              [](std::int64_t, const Task&, const Subs&) { return false; });
}

std::int64_t TaskWrapper::seq() const {
  return when([](std::int64_t seq, const PTask&, const Plan&, const Subs&) { return seq; },
              [](std::int64_t seq, const Task&, const Subs&) { return seq; });
}

std::optional<UuidBytes> TaskWrapper::uuidOrNone() const {
  return when([](std::int64_t, const PTask& pTask, const Plan&, const Subs&) { return pTask.uuid; },
              [](std::int64_t, const Task& task, const Subs&) { return task.uuid; });
}

UuidBytes TaskWrapper::uuid() const {
  const auto id = uuidOrNone();
  // A task that was never stored has no uuid. Without this check the dereference below would read
  // an empty optional, which is undefined behaviour.
  if (!id) {
    throw StateError("TaskWrapper.uuid: the item has no uuid");
  }
  return *id;
}

std::optional<DateTime> TaskWrapper::date() const {
  // whichDay is wrapped so that both handlers return the same type. A potential task therefore
  // always gives a filled optional, and has_value() alone does not prove that it has a day.
  return when([](std::int64_t, const PTask& pTask, const Plan&,
                 const Subs&) { return std::optional<DateTime>(pTask.whichDay); },
              [](std::int64_t, const Task& task, const Subs&) { return task.date; });
}

std::optional<DateTime> TaskWrapper::startTime() const {
  return when(
      [](std::int64_t, const PTask& pTask, const Plan&, const Subs&) { return pTask.startTime; },
      [](std::int64_t, const Task& task, const Subs&) { return task.startTime; });
}

const std::string& TaskWrapper::content() const {
  // The explicit return types are needed: a lambda without one would return the string by value,
  // and content() would then hand out a reference to a temporary. With them, when() keeps the
  // reference type, and the result points into this item, so it must not outlive it. tags(),
  // style() and subs() work the same way.
  return when([](std::int64_t, const PTask& pTask, const Plan&,
                 const Subs&) -> const std::string& { return pTask.content; },
              [](std::int64_t, const Task& task, const Subs&) -> const std::string& {
                return task.content;
              });
}

TaskType TaskWrapper::entityType() const {
  return when([](std::int64_t, const PTask&, const Plan&, const Subs&) { return TaskType::pTask; },
              [](std::int64_t, const Task&, const Subs&) { return TaskType::task; });
}

std::optional<UuidBytes> TaskWrapper::parentId() const {
  // A potential task's link is optional and is tested before parentId is read; a real task holds
  // its link by value and needs no test.
  return when([](std::int64_t, const PTask& pTask, const Plan&,
                 const Subs&) { return pTask.link ? pTask.link->parentId : std::nullopt; },
              [](std::int64_t, const Task& task, const Subs&) { return task.link.parentId; });
}

std::optional<UuidBytes> TaskWrapper::planPk() const {
  return when([](std::int64_t, const PTask& pTask, const Plan&,
                 const Subs&) { return std::optional<UuidBytes>(pTask.planPk); },
              [](std::int64_t, const Task& task, const Subs&) { return task.planPk; });
}

std::optional<UuidBytes> TaskWrapper::progressId() const {
  return when([](std::int64_t, const PTask&, const Plan& plan,
                 const Subs&) { return plan.link.progressId; },
              [](std::int64_t, const Task& task, const Subs&) { return task.link.progressId; });
}

const std::vector<std::string>& TaskWrapper::tags() const {
  return when([](std::int64_t, const PTask&, const Plan& plan,
                 const Subs&) -> const std::vector<std::string>& { return plan.model.tag; },
              [](std::int64_t, const Task& task, const Subs&) -> const std::vector<std::string>& {
                return task.tag;
              });
}

const std::optional<StyleModel>& TaskWrapper::style() const {
  return when([](std::int64_t, const PTask&, const Plan& plan,
                 const Subs&) -> const std::optional<StyleModel>& { return plan.model.style; },
              [](std::int64_t, const Task& task, const Subs&) -> const std::optional<StyleModel>& {
                return task.style;
              });
}

std::optional<std::int64_t> TaskWrapper::notificationId() const {
  // Because 0 is a filled optional, has_value() does not tell a potential task from a real one
  // with a reminder id.
  return when([](std::int64_t, const PTask&, const Plan&,
                 const Subs&) { return std::optional<std::int64_t>(0); },
              [](std::int64_t, const Task& task, const Subs&) { return task.notificationId; });
}

bool TaskWrapper::isDeleted() const {
  return when(
      [](std::int64_t, const PTask& pTask, const Plan&, const Subs&) { return pTask.deleted; },
      [](std::int64_t, const Task& task, const Subs&) { return task.deleted; });
}

bool TaskWrapper::isDone() const {
  return when([](std::int64_t, const PTask&, const Plan&, const Subs&) { return false; },
              [](std::int64_t, const Task& task, const Subs&) { return task.done; });
}

const TaskWrapper::Subs& TaskWrapper::subs() const {
  return when(
      [](std::int64_t, const PTask&, const Plan&, const Subs& subs) -> const Subs& { return subs; },
      [](std::int64_t, const Task&, const Subs& subs) -> const Subs& { return subs; });
}

TaskWrapper TaskWrapper::copyWithSubs(Subs subs) const {
  return when(
      [&subs](std::int64_t seq, const PTask& pTask, const Plan& plan, const Subs&) {
        // subs is captured by reference and moved here. That works because when() runs just one of
        // the two handlers, once. The model and plan arrive as const references and are copied, so
        // the source item keeps its contents.
        return TaskWrapper::pTask(seq, pTask, plan, std::move(subs));
      },
      [&subs](std::int64_t seq, const Task& task, const Subs&) {
        return TaskWrapper::task(seq, task, std::move(subs));
      });
}

bool operator==(const TaskWrapper& a, const TaskWrapper& b) {
  // Items of different kinds are unequal even if their shared fields agree. The check also
  // guarantees that the std::get calls below find the alternative they ask for and do not throw.
  if (a.m_item.index() != b.m_item.index()) {
    return false;
  }
  if (const auto* x = std::get_if<TaskWrapper::PTaskItem>(&a.m_item)) {
    const auto& y = std::get<TaskWrapper::PTaskItem>(b.m_item);
    // Comparing subs compares vectors of TaskWrapper, so this operator calls itself for each level
    // of sub-items until it reaches items without any. The cheap order key is compared first and
    // can end the comparison early.
    return x->seq == y.seq && x->pTask == y.pTask && x->plan == y.plan && x->subs == y.subs;
  }
  const auto& x = std::get<TaskWrapper::TaskItem>(a.m_item);
  const auto& y = std::get<TaskWrapper::TaskItem>(b.m_item);
  return x.seq == y.seq && x.task == y.task && x.subs == y.subs;
}

std::size_t TaskWrapper::hash() const {
  // The kind goes into the hash along with the fields, mirroring the index check in operator==.
  return when([](std::int64_t seq, const PTask& pTask, const Plan& plan,
                 const Subs& subs) { return hashFields(TaskType::pTask, seq, pTask, plan, subs); },
              [](std::int64_t seq, const Task& task, const Subs& subs) {
                return hashFields(TaskType::task, seq, task, subs);
              });
}

std::string TaskWrapper::toString() const {
  return when(
      [](std::int64_t seq, const PTask& pTask, const Plan& plan, const Subs& subs) {
        return RecordText("TaskWrapper.pTask")
            .field("seq", seq)
            .field("pTask", pTask)
            .field("plan", plan)
            .field("subs", subs)
            .finish();
      },
      [](std::int64_t seq, const Task& task, const Subs& subs) {
        return RecordText("TaskWrapper.task")
            .field("seq", seq)
            .field("task", task)
            .field("subs", subs)
            .finish();
      });
}

}  // namespace qm::model
