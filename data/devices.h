#pragma once

#include "data/tabledeclaration.h"

namespace qm::data {

// Server endpoints and devices known to the sync code; three server rows are seeded when the
// file is created.
#define QM_DATA_DEVICES_COLUMNS(C)    \
  C(id, I, O, autoIncrementKey())     \
  C(appId, T, R, unique())            \
  C(name, T, R, plain())              \
  C(identity, T, O, sqlDefault("''")) \
  C(uri, T, O, sqlDefault("''"))      \
  C(lastUploadAt, Mn, O, plain())     \
  C(lastDownloadAt, Mn, O, plain())   \
  C(createdAt, M, O, currentTime())

struct Device {
  QM_DATA_DEVICES_COLUMNS(QM_DATA_ROW_FIELD)
  QM_DATA_ROW_MEMBERS(Device)
};

struct DevicesCompanion {
  QM_DATA_DEVICES_COLUMNS(QM_DATA_COMPANION_FIELD)
  QM_DATA_COMPANION_MEMBERS(DevicesCompanion, QM_DATA_DEVICES_COLUMNS)
};

class Devices : public TableOf<Devices, Device, DevicesCompanion> {
 public:
  static constexpr std::string_view sqlName = "devices";
  static constexpr std::string_view rowName = "Device";
  static constexpr std::string_view companionName = "DevicesCompanion";
  // The integer key is the row id.
  static constexpr bool hasRowid = false;
  static std::vector<std::string> keyColumns() { return {"id"}; }
  static std::vector<std::vector<std::string>> uniqueKeyColumns() { return {}; }
  static std::vector<std::string> constraintTexts() { return {}; }
  QM_DATA_TABLE_MEMBERS(Device, DevicesCompanion, QM_DATA_DEVICES_COLUMNS)
};

QM_DATA_DEFINE_ROW(Device, DevicesCompanion, Devices, QM_DATA_DEVICES_COLUMNS)

}  // namespace qm::data

QM_DATA_ROW_HASH(qm::data::Device)
