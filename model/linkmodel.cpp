/*
 * Reads, writes and copies the two optional links. Reading passes each id through linkIdFromJson
 * into linkIdOrNone, so "no link" ends up as none whichever way the import spelled it; copyWith
 * makes no such check itself.
 */
#include "model/linkmodel.h"

#include <nlohmann/json.hpp>

#include "model/uuidjson.h"

namespace qm::model {

std::optional<UuidBytes> linkIdOrNone(const std::optional<UuidBytes>& id) {
  if (!id || id->isZero()) {
    return std::nullopt;
  }
  return id;
}

std::optional<UuidBytes> linkIdFromJson(const Json& value) {
  return linkIdOrNone(parseImportUuid(value));
}

Json LinkModel::toJson() const {
  Json json = Json::object();
  json["parent_id"] = uuidToJson(parentId);
  json["progress_id"] = uuidToJson(progressId);
  return json;
}

LinkModel LinkModel::fromJson(const Json& object) {
  const auto idAt = [&object](std::string_view key) {
    // A null pointer from jsonGiven gives none without calling the parser; what the parser throws
    // passes on to the caller of fromJson.
    const Json* value = jsonGiven(object, key);
    return value ? linkIdFromJson(*value) : std::nullopt;
  };
  return LinkModel{.parentId = idAt("parent_id"), .progressId = idAt("progress_id")};
}

std::string LinkModel::toString() const {
  return RecordText("LinkModel")
      .field("parentId", parentId)
      .field("progressId", progressId)
      .finish();
}

LinkModel LinkModel::copyWith(const LinkModelChanges& changes) const {
  return LinkModel{.parentId = changes.parentId.applyTo(parentId),
                   .progressId = changes.progressId.applyTo(progressId)};
}

}  // namespace qm::model
