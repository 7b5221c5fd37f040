#include "model/syncmodel.h"

namespace qm::model {

std::string SyncModel::toString() const {
  return RecordText("SyncModel")
      .field("version", version)
      .field("syncStatus", syncStatus)
      .field("lastModifiedBy", lastModifiedBy)
      .field("enableSync", enableSync)
      .finish();
}

SyncModel SyncModel::copyWith(const SyncModelChanges& changes) const {
  return SyncModel{
      .version = changes.version.value_or(version),
      .syncStatus = changes.syncStatus.value_or(syncStatus),
      .lastModifiedBy = changes.lastModifiedBy.value_or(lastModifiedBy),
      .enableSync = changes.enableSync.value_or(enableSync),
  };
}

}  // namespace qm::model
