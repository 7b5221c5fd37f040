/*
 * Checks the count phrases and the confirmation texts of the bulk actions in English and Chinese.
 * The phrases are tested alone first, then as part of whole dialogs, where title, message and
 * button are compared together.
 */
#include "engine/bulkactiontexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qm::engine {
namespace {

const services::AppLocalizations& english() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& chinese() {
  return services::lookupAppLocalizations("zh");
}

TEST(BulkActionTexts, OnlyACountOfExactlyOneTakesTheSingularForm) {
  struct Case {
    std::int64_t count;
    const char* tasks;
    const char* tasksZh;
    const char* plans;
    const char* plansZh;
  };
  // 11 would catch a rule that looks only at the last digit, and -1 one that ignores the sign;
  // Chinese uses one form for every count here.
  const Case cases[] = {
      {1, "1 task", "1 个任务", "1 plan", "1 个计划"},
      {0, "0 tasks", "0 个任务", "0 plans", "0 个计划"},
      {2, "2 tasks", "2 个任务", "2 plans", "2 个计划"},
      {11, "11 tasks", "11 个任务", "11 plans", "11 个计划"},
      {-1, "-1 tasks", "-1 个任务", "-1 plans", "-1 个计划"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(taskCountPhrase(c.count, english()), c.tasks);
    EXPECT_EQ(taskCountPhrase(c.count, chinese()), c.tasksZh);
    EXPECT_EQ(planCountPhrase(c.count, english()), c.plans);
    EXPECT_EQ(planCountPhrase(c.count, chinese()), c.plansZh);
  }
}

TEST(BulkActionTexts, EachDialogHasItsTitleMessageAndConfirmButtonInBothLanguages) {
  EXPECT_EQ(
      noDateConfirmTexts(1, english()),
      (BulkConfirmTexts{"No Date", "Are you sure you want to set 1 task to no date?", "Confirm"}));
  // The Chinese messages keep a space on both sides of the inserted count phrase, so the expected
  // strings must too.
  EXPECT_EQ(noDateConfirmTexts(3, chinese()),
            (BulkConfirmTexts{"无日期", "确定要将 3 个任务 设为无日期吗？", "确认"}));
  EXPECT_EQ(
      deleteTasksConfirmTexts(4, english()),
      (BulkConfirmTexts{"Delete Task", "Are you sure you want to delete 4 tasks?", "Delete"}));
  EXPECT_EQ(deleteTasksConfirmTexts(1, chinese()),
            (BulkConfirmTexts{"删除任务", "确定要删除 1 个任务 吗？", "删除"}));
  // A count of one must bring the singular into the message as well, here "1 plan".
  EXPECT_EQ(deletePlansConfirmTexts(1, english()),
            (BulkConfirmTexts{"Delete Plan", "Are you sure you want to delete 1 plan?", "Delete"}));
  EXPECT_EQ(deletePlansConfirmTexts(2, chinese()),
            (BulkConfirmTexts{"删除计划", "确定要删除 2 个计划 吗？", "删除"}));
}

}  // namespace
}  // namespace qm::engine
