/*
 * Reduces lists of tasks, wrapped tasks and potential tasks to plain strings, or to strings paired
 * with their seq, so a test can compare a whole list in one expectation. Input order and
 * duplicates are kept, and an empty list gives an empty result.
 */
#include "tests/support/taskcontents.h"

namespace qm::test {

std::vector<std::string> contents(const std::vector<model::Task>& tasks) {
  std::vector<std::string> out;
  for (const model::Task& task : tasks) {
    out.push_back(task.content);
  }
  return out;
}

std::vector<std::string> contents(const std::vector<model::TaskWrapper>& items) {
  std::vector<std::string> out;
  for (const model::TaskWrapper& item : items) {
    out.push_back(item.content());
  }
  return out;
}

std::vector<std::string> contents(const std::vector<model::PTask>& pTasks) {
  std::vector<std::string> out;
  for (const model::PTask& pTask : pTasks) {
    out.push_back(pTask.content);
  }
  return out;
}

// Pairs each text with its seq, so rows with equal text but different positions stay
// distinguishable.
std::vector<std::pair<std::string, std::int64_t>> keyed(
    const std::vector<model::TaskWrapper>& items) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const model::TaskWrapper& item : items) {
    out.emplace_back(item.content(), item.seq());
  }
  return out;
}

std::vector<std::pair<std::string, std::int64_t>> keyed(const std::vector<model::PTask>& pTasks) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const model::PTask& pTask : pTasks) {
    out.emplace_back(pTask.content, pTask.seq);
  }
  return out;
}

}  // namespace qm::test
