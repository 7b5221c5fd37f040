#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/enums.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "model/uuidbytes.h"

namespace qm::model {

namespace detail {
// Two handlers of the same result type keep it, references included; others meet in their
// common type.
template <typename A, typename B>
using WhenResult = std::conditional_t<std::is_same_v<A, B>, A, std::common_type_t<A, B>>;
}  // namespace detail

// One item of a task list: a potential task with the plan that produced it, or a real task, each
// under the order key the list shows it by and with the sub-items a caller attached. Every
// accessor goes through when().
class TaskWrapper {
 public:
  using Subs = std::optional<std::vector<TaskWrapper>>;

  // The item of a potential task.
  static TaskWrapper pTask(std::int64_t seq, PTask pTask, Plan plan, Subs subs = std::nullopt);
  // The item of a real task.
  static TaskWrapper task(std::int64_t seq, Task task, Subs subs = std::nullopt);

  // Calls onPTask(seq, pTask, plan, subs) for a potential-task item and onTask(seq, task, subs)
  // for a real-task item, and returns what it returns. The values are handed out read-only.
  template <typename OnPTask, typename OnTask>
  auto when(OnPTask&& onPTask, OnTask&& onTask) const -> detail::WhenResult<
      std::invoke_result_t<OnPTask, std::int64_t, const PTask&, const Plan&, const Subs&>,
      std::invoke_result_t<OnTask, std::int64_t, const Task&, const Subs&>> {
    if (const auto* item = std::get_if<PTaskItem>(&m_item)) {
      return std::forward<OnPTask>(onPTask)(item->seq, item->pTask, item->plan, item->subs);
    }
    const auto& item = std::get<TaskItem>(m_item);
    return std::forward<OnTask>(onTask)(item.seq, item.task, item.subs);
  }

  // Like the first branch of when(); a real-task item gives none (nothing for a void handler).
  template <typename OnPTask>
  auto whenPTask(OnPTask&& onPTask) const {
    using Result =
        std::invoke_result_t<OnPTask, std::int64_t, const PTask&, const Plan&, const Subs&>;
    const auto* item = std::get_if<PTaskItem>(&m_item);
    if constexpr (std::is_void_v<Result>) {
      if (item) {
        std::forward<OnPTask>(onPTask)(item->seq, item->pTask, item->plan, item->subs);
      }
    } else {
      return item ? std::optional<Result>(std::forward<OnPTask>(onPTask)(item->seq, item->pTask,
                                                                         item->plan, item->subs))
                  : std::optional<Result>();
    }
  }

  bool isPTask() const;
  std::int64_t seq() const;
  // The wrapped model's uuid. Throws StateError for an item without one; lists use uuidOrNone.
  UuidBytes uuid() const;
  std::optional<UuidBytes> uuidOrNone() const;
  // whichDay of a potential task (emptyDate() when it has no day), date of a real task.
  std::optional<DateTime> date() const;
  std::optional<DateTime> startTime() const;
  const std::string& content() const;
  TaskType entityType() const;
  // None for a potential task without link.
  std::optional<UuidBytes> parentId() const;
  std::optional<UuidBytes> planPk() const;
  // The real task's progress account, or the one of the potential task's plan.
  std::optional<UuidBytes> progressId() const;
  // The real task's tags, or the tags of the potential task's plan.
  const std::vector<std::string>& tags() const;
  // The real task's style, or the style of the potential task's plan.
  const std::optional<StyleModel>& style() const;
  // The real task's reminder id; 0 for a potential task, never none.
  std::optional<std::int64_t> notificationId() const;
  bool isDeleted() const;
  // A potential task counts as not done.
  bool isDone() const;
  const Subs& subs() const;
  // The same kind, order key, model (and plan) with the given sub-items.
  TaskWrapper copyWithSubs(Subs subs) const;

  friend bool operator==(const TaskWrapper& a, const TaskWrapper& b);
  std::size_t hash() const;
  // "TaskWrapper.pTask(seq: ..., pTask: ..., plan: ..., subs: ...)" or
  // "TaskWrapper.task(seq: ..., task: ..., subs: ...)".
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const TaskWrapper& value) {
    return out << value.toString();
  }

 private:
  struct PTaskItem {
    std::int64_t seq = 0;
    PTask pTask{};
    Plan plan{};
    Subs subs{};
  };
  struct TaskItem {
    std::int64_t seq = 0;
    Task task{};
    Subs subs{};
  };

  explicit TaskWrapper(PTaskItem item) : m_item(std::move(item)) {}
  explicit TaskWrapper(TaskItem item) : m_item(std::move(item)) {}

  std::variant<PTaskItem, TaskItem> m_item;
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::TaskWrapper> {
  std::size_t operator()(const qm::model::TaskWrapper& value) const noexcept {
    return value.hash();
  }
};
