/*
 * Fills a throwaway database with three groups of rows and one account, and remembers the ids of
 * the plans and tasks so that the first of each can be read back. The folder is made first and the
 * database opened inside it; the destructor undoes both in the opposite order. The rows are
 * written in the constructor, and the other methods here only read.
 */
#include "tools/shots/shotdatabase.h"

#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/taskprogressdao.h"
#include "model/jsonread.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/planmodel.h"
#include "model/progressdebtmodel.h"
#include "model/task.h"

namespace qm::shots {
namespace {

std::filesystem::path makeFolder() {
  // mkdtemp writes the chosen name over the six X characters, so the string must be writable, and
  // it holds the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmor-shots-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  return pattern;
}

struct Seed {
  const char* category;
  const char* plan;
  const char* task;
};

// Bilingual rows, so that lists read naturally in either language.
constexpr Seed kSeeds[] = {
    {"Work 工作", "Read a chapter 读一章", "Buy milk 买牛奶"},
    {"Home 家", "Water the plants 浇花", "Call the plumber 给水管工打电话"},
    {"Health 健康", "Morning run 晨跑", "Book a check-up 预约体检"},
};

}  // namespace

// m_folder is declared before m_database, so it is set when the database path is built from it.
ShotDatabase::ShotDatabase(model::Scheduler& scheduler, Rows rows)
    : m_folder(makeFolder()),
      m_database(std::make_unique<data::AppDatabase>(m_folder / "quillmor.db", scheduler)) {
  if (rows == Rows::none) {
    return;
  }
  data::PlanCategoriesDao categories(*m_database);
  data::PlanInfosDao plans(*m_database);
  data::IndependentTasksDao tasks(*m_database);
  std::int64_t seq = 1;
  for (const Seed& seed : kSeeds) {
    model::PlanCatg category;
    category.name = seed.category;
    category.seq = seq;
    const model::UuidBytes categoryId = categories.insertCategory(category);
    // Steps of 1024 give plans and tasks the order keys 1024, 2048 and 3072, while the categories
    // use 1, 2 and 3.
    const model::UuidBytes planId = plans.insertPlan(model::Plan::create(
        model::PlanModel::create(model::Json(seed.plan)), model::UuidBytes::zero(), seq * 1024,
        std::nullopt, std::nullopt, model::DateTime::nowUtc(), categoryId));
    model::Task task;
    task.content = seed.task;
    task.seq = seq * 1024;
    task.tag = {"errand", "家务"};
    task.createdAt = model::DateTime::nowUtc();
    m_plans.push_back(planId.bytes());
    m_tasks.push_back(tasks.insertTask(task).bytes());
    ++seq;
  }
  // One progress account, so that the forms offer their account field.
  model::ProgressDebtModel account;
  account.name = "Reading 阅读";
  data::TaskProgressDao(*m_database).insertSituation(account);
}

// Needs seeded rows, since front() on an empty list is undefined. A task no longer found comes
// back as a default one.
model::Task ShotDatabase::firstTask() const {
  const model::UuidBytes uuid(std::span<const std::uint8_t>(m_tasks.front()));
  return data::IndependentTasksDao(*m_database).getTaskByUuid(uuid).value_or(model::Task{});
}

model::Plan ShotDatabase::firstPlan() const {
  const model::UuidBytes uuid(std::span<const std::uint8_t>(m_plans.front()));
  return data::PlanInfosDao(*m_database).getPlanByUuid(uuid).value_or(model::Plan{});
}

ShotDatabase::~ShotDatabase() {
  // The database goes first, so that it is not using the folder during removal. The error_code
  // form keeps a failed removal from throwing out of the destructor.
  m_database.reset();
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::string> ShotDatabase::categoryNames() const {
  std::vector<std::string> names;
  for (const auto& category : data::PlanCategoriesDao(*m_database).getCategories()) {
    names.push_back(category.name);
  }
  return names;
}

}  // namespace qm::shots
