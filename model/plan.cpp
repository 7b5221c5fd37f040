/*
 * Creates plans, writes them as JSON, compares, hashes, prints and copies them. Since subs holds
 * plans again, toJson and the comparison call themselves for each level of children. The fields
 * are listed by hand in each of these functions, so a new field must be added to them or it is
 * missing from the output, ignored by comparison or reset by copyWith.
 */
#include "model/plan.h"

#include <nlohmann/json.hpp>

namespace qm::model {

Plan Plan::create(PlanModel model, UuidBytes uuid, std::int64_t seq,
                  std::optional<UuidBytes> parentId, std::optional<UuidBytes> progressId,
                  DateTime createdAt, std::optional<UuidBytes> category) {
  Plan plan;
  plan.model = std::move(model);
  plan.uuid = uuid;
  plan.seq = seq;
  // The ids are stored as given: linkIdOrNone is not applied here, so an all-zero parent id would
  // remain a link.
  plan.link = LinkModel{.parentId = parentId, .progressId = progressId};
  plan.createdAt = createdAt;
  plan.category = category;
  return plan;
}

Plan Plan::copyWithSubs(std::vector<Plan> children) const {
  Plan plan = *this;
  // The size must be read before children is moved from. Only direct children count: two children
  // with three subs each give 2. An empty list gives 0 and an empty subs, which toJson writes as
  // an empty array and not as null.
  plan.numberOfSubs = static_cast<std::int64_t>(children.size());
  plan.subs = std::move(children);
  return plan;
}

Json Plan::toJson() const {
  Json json = Json::object();
  json["model"] = model.toJson();
  json["uuid"] = uuid.toJson();
  json["seq"] = seq;
  json["link"] = link.toJson();
  json["deleted"] = deleted;
  // Both branches are wrapped in Json because a string and nullptr have no common type for the
  // conditional.
  json["updatedAt"] = updatedAt ? Json(updatedAt->toIsoString()) : Json(nullptr);
  json["createdAt"] = createdAt.toIsoString();
  json["category"] = uuidToJson(category);
  json["timezone"] = timezone ? Json(*timezone) : Json(nullptr);
  json["sync"] = sync.toJson();
  json["numberOfSubs"] = numberOfSubs ? Json(*numberOfSubs) : Json(nullptr);
  if (subs) {
    Json children = Json::array();
    for (const Plan& child : *subs) {
      children.push_back(child.toJson());
    }
    json["subs"] = std::move(children);
  } else {
    json["subs"] = nullptr;
  }
  return json;
}

// Absent subs and an empty list are not equal, and children in another order make two plans
// differ.
bool operator==(const Plan& a, const Plan& b) {
  return a.model == b.model && a.uuid == b.uuid && a.seq == b.seq && a.link == b.link &&
         a.deleted == b.deleted && a.updatedAt == b.updatedAt && a.createdAt == b.createdAt &&
         a.category == b.category && a.timezone == b.timezone && a.sync == b.sync &&
         a.numberOfSubs == b.numberOfSubs && a.subs == b.subs;
}

// Takes in the same twelve fields as operator==; a field hashed but not compared could give equal
// plans different hashes.
std::size_t Plan::hash() const {
  return hashFields(model, uuid, seq, link, deleted, updatedAt, createdAt, category, timezone, sync,
                    numberOfSubs, subs);
}

std::string Plan::toString() const {
  return RecordText("Plan")
      .field("model", model)
      .field("uuid", uuid)
      .field("seq", seq)
      .field("link", link)
      .field("deleted", deleted)
      .field("updatedAt", updatedAt)
      .field("createdAt", createdAt)
      .field("category", category)
      .field("timezone", timezone)
      .field("sync", sync)
      .field("numberOfSubs", numberOfSubs)
      .field("subs", subs)
      .finish();
}

// Starts from a default plan, not from a copy of this one, so a field without a line here would
// fall back to its default. numberOfSubs and subs change independently: new subs alone leave the
// old count, whereas copyWithSubs sets both.
Plan Plan::copyWith(const PlanChanges& changes) const {
  Plan plan;
  plan.model = changes.model.value_or(model);
  plan.uuid = changes.uuid.value_or(uuid);
  plan.seq = changes.seq.value_or(seq);
  plan.link = changes.link.value_or(link);
  plan.deleted = changes.deleted.value_or(deleted);
  plan.updatedAt = changes.updatedAt.applyTo(updatedAt);
  plan.createdAt = changes.createdAt.value_or(createdAt);
  plan.category = changes.category.applyTo(category);
  plan.timezone = changes.timezone.applyTo(timezone);
  plan.sync = changes.sync.value_or(sync);
  plan.numberOfSubs = changes.numberOfSubs.applyTo(numberOfSubs);
  plan.subs = changes.subs.applyTo(subs);
  return plan;
}

}  // namespace qm::model
