/*
 * Carries the sync bookkeeping of a row to and from JSON, and prints and copies it. Reading
 * forgives what is absent but not what is present in the wrong kind. Its fallbacks repeat the
 * member defaults of the struct, so a changed default has to be changed in both places.
 */
#include "model/syncmodel.h"

#include <nlohmann/json.hpp>

namespace qm::model {

Json SyncModel::toJson() const {
  Json json = Json::object();
  json["version"] = version;
  json["syncStatus"] = std::string(enumName(syncStatus));
  json["lastModifiedBy"] = lastModifiedBy;
  json["enableSync"] = enableSync;
  return json;
}

SyncModel SyncModel::fromJson(const Json& value) {
  if (value.is_null()) {
    return initial();
  }
  if (!value.is_object()) {
    throwWrongJsonKind("sync", "an object or null", &value);
  }
  SyncModel sync;
  sync.version = optionalJsonTruncatedInt(value, "version").value_or(0);
  // Without a status the pending of the freshly made record stands.
  if (const Json* status = jsonGiven(value, "syncStatus")) {
    sync.syncStatus = enumFromJson<SyncStatus>(*status).value_or(SyncStatus::pending);
  }
  sync.lastModifiedBy = optionalJsonText(value, "lastModifiedBy").value_or("");
  sync.enableSync = optionalJsonBool(value, "enableSync").value_or(true);
  return sync;
}

std::string SyncModel::toString() const {
  return RecordText("SyncModel")
      .field("version", version)
      .field("syncStatus", syncStatus)
      .field("lastModifiedBy", lastModifiedBy)
      .field("enableSync", enableSync)
      .finish();
}

// A given false or empty text replaces the old value, as only an absent change keeps it.
SyncModel SyncModel::copyWith(const SyncModelChanges& changes) const {
  return SyncModel{
      .version = changes.version.value_or(version),
      .syncStatus = changes.syncStatus.value_or(syncStatus),
      .lastModifiedBy = changes.lastModifiedBy.value_or(lastModifiedBy),
      .enableSync = changes.enableSync.value_or(enableSync),
  };
}

}  // namespace qm::model
