/*
 * Hashes, prints and copies the four server texts as one value; a new field has to be added to
 * each of the three lists here by hand, while the defaulted comparison picks it up by itself.
 */
#include "model/serverconfig.h"

namespace qm::model {

std::size_t ServerConfig::hash() const {
  return hashFields(syncServerUrl, syncServerAppId, syncServerName, accountServerUrl);
}

std::string ServerConfig::toString() const {
  return RecordText("ServerConfig")
      .field("syncServerUrl", syncServerUrl)
      .field("syncServerAppId", syncServerAppId)
      .field("syncServerName", syncServerName)
      .field("accountServerUrl", accountServerUrl)
      .finish();
}

// An empty text in a change counts as a value and blanks the field.
ServerConfig ServerConfig::copyWith(const ServerConfigChanges& changes) const {
  return ServerConfig{
      .syncServerUrl = changes.syncServerUrl.value_or(syncServerUrl),
      .syncServerAppId = changes.syncServerAppId.value_or(syncServerAppId),
      .syncServerName = changes.syncServerName.value_or(syncServerName),
      .accountServerUrl = changes.accountServerUrl.value_or(accountServerUrl),
  };
}

}  // namespace qm::model
