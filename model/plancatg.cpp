/*
 * Supplies the uncategorised category and the JSON, hash, text and changed copies of a category.
 * Only the comparison follows the struct by itself; the functions here name each field.
 */
#include "model/plancatg.h"

#include <nlohmann/json.hpp>

namespace qm::model {

PlanCatg PlanCatg::empty() {
  // A default-built PlanCatg has seq 0, so it does not equal this one.
  return PlanCatg{.seq = 1};
}

Json PlanCatg::toJson() const {
  Json json = Json::object();
  json["uuid"] = uuid.toJson();
  json["name"] = name;
  json["desc"] = desc;
  json["seq"] = seq;
  json["closed"] = closed;
  json["deleted"] = deleted;
  json["sync"] = sync.toJson();
  return json;
}

std::size_t PlanCatg::hash() const {
  return hashFields(uuid, name, desc, seq, closed, deleted, sync);
}

std::string PlanCatg::toString() const {
  return RecordText("PlanCatg")
      .field("uuid", uuid)
      .field("name", name)
      .field("desc", desc)
      .field("seq", seq)
      .field("closed", closed)
      .field("deleted", deleted)
      .field("sync", sync)
      .finish();
}

// An empty name or desc in the changes is a value and replaces the old text; only an absent one
// keeps it.
PlanCatg PlanCatg::copyWith(const PlanCatgChanges& changes) const {
  return PlanCatg{.uuid = changes.uuid.value_or(uuid),
                  .name = changes.name.value_or(name),
                  .desc = changes.desc.value_or(desc),
                  .seq = changes.seq.value_or(seq),
                  .closed = closed,
                  .deleted = deleted,
                  .sync = sync};
}

}  // namespace qm::model
