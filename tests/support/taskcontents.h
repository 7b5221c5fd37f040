#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ptask.h"
#include "model/task.h"
#include "model/taskwrapper.h"

namespace qm::test {

// The contents of a list of tasks in its order, the form most list checks compare.
std::vector<std::string> contents(const std::vector<model::Task>& tasks);
std::vector<std::string> contents(const std::vector<model::TaskWrapper>& items);
std::vector<std::string> contents(const std::vector<model::PTask>& pTasks);

// Contents with their seq, for checks of the order keys.
std::vector<std::pair<std::string, std::int64_t>> keyed(
    const std::vector<model::TaskWrapper>& items);
std::vector<std::pair<std::string, std::int64_t>> keyed(const std::vector<model::PTask>& pTasks);

}  // namespace qm::test
