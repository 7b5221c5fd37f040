/*
 * Turns one balance change into its derived forms: a JSON object, a hash and a readable text. They
 * take the fields in declaration order, and none of them changes the record.
 */
#include "model/taskpgrlogmodel.h"

#include <nlohmann/json.hpp>

namespace qm::model {

Json TaskPgrLogModel::toJson() const {
  Json json = Json::object();
  json["uuid"] = uuid.toJson();
  json["progressId"] = progressId.toJson();
  json["delta4duration"] = delta4duration.count();
  // An absent amount becomes JSON null while a stored 0 stays 0, so a reader can tell the two
  // apart.
  json["delta4int"] = delta4int ? Json(*delta4int) : Json(nullptr);
  json["delta4float"] = delta4float ? Json(*delta4float) : Json(nullptr);
  json["delta4times"] = delta4times;
  json["reason"] = std::string(enumName(reason));
  json["revertedLogId"] = uuidToJson(revertedLogId);
  json["relatedTaskId"] = uuidToJson(relatedTaskId);
  json["createdAt"] = std::to_string(createdAt);
  return json;
}

std::size_t TaskPgrLogModel::hash() const {
  // Must draw only on what the defaulted operator== compares, or equal records could get different
  // hashes.
  return hashFields(uuid, progressId, delta4duration, delta4int, delta4float, delta4times, reason,
                    revertedLogId, relatedTaskId, createdAt);
}

std::string TaskPgrLogModel::toString() const {
  return RecordText("TaskPgrLogModel")
      .field("uuid", uuid)
      .field("progressId", progressId)
      .field("delta4duration", delta4duration)
      .field("delta4int", delta4int)
      .field("delta4float", delta4float)
      .field("delta4times", delta4times)
      .field("reason", reason)
      .field("revertedLogId", revertedLogId)
      .field("relatedTaskId", relatedTaskId)
      .field("createdAt", createdAt)
      .finish();
}

}  // namespace qm::model
