/*
 * Looks up rows of the devices table by their identity text and moves the identity "me" to a given
 * client id. The move clears the old mark before setting the new one, so getSelf does not meet two
 * such rows.
 */
#include "data/devicesdao.h"

#include "data/appdatabase.h"

namespace qm::data {

std::optional<Device> DevicesDao::getByIdentity(std::string_view identity) const {
  return m_db.selectSingle(m_db.devices(), "SELECT * FROM devices WHERE identity = ?", identity);
}

std::vector<Device> DevicesDao::getNamedDevices() const {
  // A NULL identity makes the condition NULL, so such a row is left out too.
  return m_db.select(m_db.devices(), "SELECT * FROM devices WHERE NOT (identity = '')");
}

void DevicesDao::saveSelfClientId(const std::string& clientId) const {
  m_db.transaction([&] {
    DevicesCompanion unmark;
    unmark.identity = std::string();
    // This may also clear the row of this same client id, which the last update then marks again.
    m_db.update(m_db.devices(), unmark, "identity = ?", "me");

    const std::optional<Device> existing =
        m_db.selectSingle(m_db.devices(), "SELECT * FROM devices WHERE app_id = ?", clientId);
    if (!existing) {
      DevicesCompanion rest;
      rest.identity = std::string("me");
      rest.uri = std::string();
      m_db.insert(m_db.devices(),
                  DevicesCompanion::insert(clientId, std::string(), std::move(rest)));
      return;
    }
    DevicesCompanion mark;
    mark.name = std::string();
    mark.identity = std::string("me");
    mark.uri = std::string();
    m_db.update(m_db.devices(), mark, "app_id = ?", clientId);
  });
}

}  // namespace qm::data
