#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/enums.h"
#include "model/jsonread.h"
#include "model/syncmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct ProgressDebtModelChanges;

// A progress account: a running balance that the tasks linked to it move. The mode says which
// of the balances (duration, times, intValue, floatValue) it keeps.
struct ProgressDebtModel {
  // None for an account not stored yet.
  std::optional<UuidBytes> uuid{};
  std::string name{};
  std::string desc{};
  // Stored in whole milliseconds.
  Duration duration{};
  std::optional<std::string> unit{};
  ProgressDebtMode mode = ProgressDebtMode::time;
  std::optional<std::int64_t> intValue{};
  std::optional<double> floatValue{};
  ProgressDebtDirection direction = ProgressDebtDirection::reverse;
  std::int64_t seq = 0;
  bool deleted = false;
  std::int64_t times = 0;
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  SyncModel sync{};

  // The fifteen keys in field order: "duration" in whole milliseconds (truncated toward zero),
  // "mode" and "direction" by member name, none as JSON null, a missing uuid as the text "null".
  Json toJson() const;

  friend bool operator==(const ProgressDebtModel&, const ProgressDebtModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  // The balance its mode keeps, as the account pages write it: count the times, time the
  // compact duration, customInt the intValue ("0" without one), customFloat the floatValue to one
  // decimal place ("0.0" without one). A negative balance starts with "-".
  std::string valueText() const;
  // valueText without its leading "-".
  std::string unsignedValueText() const;
  // Whether the mode's balance is below zero (an absent value counts as zero, NaN is not).
  bool isNegative() const;
  // The balance is in its bad state: behind on a reverse account, not below zero on a forward one.
  bool balanceFlag() const;

  // unit, deleted, createdAt, updatedAt and sync are always carried over.
  ProgressDebtModel copyWith(const ProgressDebtModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const ProgressDebtModel& value) {
    return out << value.toString();
  }
};

struct ProgressDebtModelChanges {
  Update<UuidBytes> uuid{};
  std::optional<std::string> name{};
  std::optional<std::string> desc{};
  std::optional<Duration> duration{};
  std::optional<ProgressDebtMode> mode{};
  Update<std::int64_t> intValue{};
  Update<double> floatValue{};
  std::optional<ProgressDebtDirection> direction{};
  std::optional<std::int64_t> seq{};
  std::optional<std::int64_t> times{};
};

// A new account: the given values, no description, zero balances, direction reverse, not
// deleted, and no unit, intValue, floatValue or timestamps (storing it gives it a uuid).
ProgressDebtModel newProgressAccountModel(std::optional<UuidBytes> uuid, ProgressDebtMode mode,
                                          std::string name, std::int64_t seq, SyncModel sync);
ProgressDebtModel newProgressAccountModel(ProgressDebtMode mode, std::string name, std::int64_t seq,
                                          SyncModel sync);

}  // namespace qm::model

template <>
struct std::hash<qm::model::ProgressDebtModel> {
  std::size_t operator()(const qm::model::ProgressDebtModel& value) const noexcept {
    return value.hash();
  }
};
