/*
 * Turns a progress account into JSON, display text, a hash and changed copies, and builds new
 * accounts. The mode selects one of four balances, and valueText and isNegative each switch on it
 * separately, so a new mode needs a case in both. unsignedValueText works on the text from
 * valueText, while balanceFlag combines isNegative with the direction.
 */
#include "model/progressdebtmodel.h"

#include <nlohmann/json.hpp>

#include "model/compactduration.h"
#include "model/decimaltext.h"

namespace qm::model {

Json ProgressDebtModel::toJson() const {
  Json json = Json::object();
  json["uuid"] = uuidToJson(uuid);
  json["name"] = name;
  json["desc"] = desc;
  // Integer division truncates toward zero: -1500 microseconds write -1.
  json["duration"] = duration.count() / 1000;
  // The absent optional becomes an explicit null, so the key is written either way.
  json["unit"] = unit ? Json(*unit) : Json(nullptr);
  json["mode"] = std::string(enumName(mode));
  json["intValue"] = intValue ? Json(*intValue) : Json(nullptr);
  json["floatValue"] = floatValue ? Json(*floatValue) : Json(nullptr);
  json["direction"] = std::string(enumName(direction));
  json["seq"] = seq;
  json["deleted"] = deleted;
  json["times"] = times;
  json["createdAt"] = createdAt ? Json(createdAt->toIsoString()) : Json(nullptr);
  json["updatedAt"] = updatedAt ? Json(updatedAt->toIsoString()) : Json(nullptr);
  json["sync"] = sync.toJson();
  return json;
}

std::string ProgressDebtModel::valueText() const {
  switch (mode) {
    case ProgressDebtMode::count:
      return std::to_string(times);
    case ProgressDebtMode::time:
      return formatDurationCompact(duration);
    case ProgressDebtMode::customInt:
      return std::to_string(intValue.value_or(0));
    case ProgressDebtMode::customFloat:
      return formatOneDecimal(floatValue.value_or(0.0));
  }
  // Reached only when mode holds none of the four values above; unsignedValueText accepts the
  // empty text.
  return std::string();
}

// The sign is cut from the text, not the number, so even the smallest 64-bit integer needs no
// negation, which would overflow. "-12" gives "12".
std::string ProgressDebtModel::unsignedValueText() const {
  std::string text = valueText();
  if (!text.empty() && text.front() == '-') {
    text.erase(0, 1);
  }
  return text;
}

bool ProgressDebtModel::isNegative() const {
  switch (mode) {
    case ProgressDebtMode::count:
      return times < 0;
    case ProgressDebtMode::time:
      // Whole milliseconds, truncated toward zero: -999 microseconds is not negative.
      return duration.count() / 1000 < 0;
    case ProgressDebtMode::customInt:
      return intValue.value_or(0) < 0;
    case ProgressDebtMode::customFloat:
      return floatValue.value_or(0.0) < 0;
  }
  return false;
}

bool ProgressDebtModel::balanceFlag() const {
  // With count mode, times of 0 gives false on a reverse account and true on a forward one; times
  // of -3 gives the opposite.
  return direction == ProgressDebtDirection::reverse ? isNegative() : !isNegative();
}

std::size_t ProgressDebtModel::hash() const {
  // These are the fifteen fields that the defaulted operator== compares.
  return hashFields(uuid, name, desc, duration, unit, mode, intValue, floatValue, direction, seq,
                    deleted, times, createdAt, updatedAt, sync);
}

std::string ProgressDebtModel::toString() const {
  return RecordText("ProgressDebtModel")
      .field("uuid", uuid)
      .field("name", name)
      .field("desc", desc)
      .field("duration", duration)
      .field("unit", unit)
      .field("mode", mode)
      .field("intValue", intValue)
      .field("floatValue", floatValue)
      .field("direction", direction)
      .field("seq", seq)
      .field("deleted", deleted)
      .field("times", times)
      .field("createdAt", createdAt)
      .field("updatedAt", updatedAt)
      .field("sync", sync)
      .finish();
}

ProgressDebtModel ProgressDebtModel::copyWith(const ProgressDebtModelChanges& changes) const {
  // Starting from a full copy carries over the fields that have no entry in the changes.
  ProgressDebtModel copy = *this;
  copy.uuid = changes.uuid.applyTo(uuid);
  // value_or replaces the name whenever a change is present, so an empty string does clear it.
  copy.name = changes.name.value_or(name);
  copy.desc = changes.desc.value_or(desc);
  copy.duration = changes.duration.value_or(duration);
  // Changing the mode converts no balance: an account moved from count to time keeps its times and
  // shows its duration instead.
  copy.mode = changes.mode.value_or(mode);
  copy.intValue = changes.intValue.applyTo(intValue);
  copy.floatValue = changes.floatValue.applyTo(floatValue);
  copy.direction = changes.direction.value_or(direction);
  copy.seq = changes.seq.value_or(seq);
  copy.times = changes.times.value_or(times);
  return copy;
}

ProgressDebtModel newProgressAccountModel(std::optional<UuidBytes> uuid, ProgressDebtMode mode,
                                          std::string name, std::int64_t seq, SyncModel sync) {
  // The member defaults supply whatever is not assigned below.
  ProgressDebtModel account;
  account.uuid = uuid;
  account.name = std::move(name);
  account.mode = mode;
  account.seq = seq;
  account.sync = std::move(sync);
  return account;
}

ProgressDebtModel newProgressAccountModel(ProgressDebtMode mode, std::string name, std::int64_t seq,
                                          SyncModel sync) {
  // The leading std::nullopt selects the five-parameter overload, so both forms build the account
  // in one place.
  return newProgressAccountModel(std::nullopt, mode, std::move(name), seq, std::move(sync));
}

}  // namespace qm::model
