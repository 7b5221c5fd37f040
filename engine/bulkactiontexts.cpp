#include "engine/bulkactiontexts.h"

namespace qm::engine {
namespace {

std::string countPhrase(std::int64_t count, const services::AppLocalizations& l10n,
                        std::string_view chineseNoun, std::string_view englishOne,
                        std::string_view englishOther) {
  if (l10n.isChinese()) {
    return std::to_string(count) + " 个" + std::string(chineseNoun);
  }
  return std::to_string(count) + " " + std::string(count == 1 ? englishOne : englishOther);
}

}  // namespace

std::string taskCountPhrase(std::int64_t count, const services::AppLocalizations& l10n) {
  return countPhrase(count, l10n, "任务", "task", "tasks");
}

std::string planCountPhrase(std::int64_t count, const services::AppLocalizations& l10n) {
  return countPhrase(count, l10n, "计划", "plan", "plans");
}

BulkConfirmTexts noDateConfirmTexts(std::int64_t count, const services::AppLocalizations& l10n) {
  const std::string phrase = taskCountPhrase(count, l10n);
  return {
      .title = l10n.pick("无日期", "No Date"),
      .message = l10n.isChinese() ? "确定要将 " + phrase + " 设为无日期吗？"
                                  : "Are you sure you want to set " + phrase + " to no date?",
      .confirm = l10n.pick("确认", "Confirm"),
  };
}

BulkConfirmTexts deleteTasksConfirmTexts(std::int64_t count,
                                         const services::AppLocalizations& l10n) {
  const std::string phrase = taskCountPhrase(count, l10n);
  return {
      .title = l10n.pick("删除任务", "Delete Task"),
      .message = l10n.isChinese() ? "确定要删除 " + phrase + " 吗？"
                                  : "Are you sure you want to delete " + phrase + "?",
      .confirm = l10n.pick("删除", "Delete"),
  };
}

BulkConfirmTexts deletePlansConfirmTexts(std::int64_t count,
                                         const services::AppLocalizations& l10n) {
  const std::string phrase = planCountPhrase(count, l10n);
  return {
      .title = l10n.pick("删除计划", "Delete Plan"),
      .message = l10n.isChinese() ? "确定要删除 " + phrase + " 吗？"
                                  : "Are you sure you want to delete " + phrase + "?",
      .confirm = l10n.pick("删除", "Delete"),
  };
}

}  // namespace qm::engine
