#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/devices.h"

namespace qm::data {

class AppDatabase;

// The known endpoints by role: the seeded servers and this device's own registration ("me").
// Holds only the database.
class DevicesDao {
 public:
  explicit DevicesDao(AppDatabase& database) : m_db(database) {}

  // The row with that identity, or none; several such rows throw StateError.
  std::optional<Device> getByIdentity(std::string_view identity) const;
  std::optional<Device> getSelf() const { return getByIdentity("me"); }
  std::optional<Device> getAccountServer() const { return getByIdentity("accountServer"); }
  std::optional<Device> getSyncServer() const { return getByIdentity("syncServer"); }
  // Every row with a role, in no defined order.
  std::vector<Device> getNamedDevices() const;

  // One transaction: afterwards the row of this client id, made when missing, is the one row
  // with identity "me", with empty name and uri; any other own row keeps its app_id without the
  // identity. A failure leaves the old own row as it was.
  void saveSelfClientId(const std::string& clientId) const;

 private:
  AppDatabase& m_db;
};

}  // namespace qm::data
