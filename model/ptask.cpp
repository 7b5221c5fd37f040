/*
 * Writes a potential task as JSON and text, hashes it and makes changed copies. The hash and the
 * text cover the same ten fields as the JSON, so a new field has to be added in each of the three.
 */
#include "model/ptask.h"

#include <nlohmann/json.hpp>

namespace qm::model {

Json PTask::toJson() const {
  Json json = Json::object();
  json["uuid"] = uuidToJson(uuid);
  json["planPk"] = planPk.toJson();
  json["link"] = link ? link->toJson() : Json(nullptr);
  // The day is not optional, so a task without one writes the text of emptyDate() here, not null.
  json["whichDay"] = whichDay.toIsoString();
  json["timezone"] = timezone ? Json(*timezone) : Json(nullptr);
  json["seq"] = seq;
  json["startTime"] = startTime ? Json(startTime->toIsoString()) : Json(nullptr);
  json["content"] = content;
  json["deleted"] = deleted;
  json["changed"] = changed;
  return json;
}

std::size_t PTask::hash() const {
  return hashFields(uuid, planPk, link, whichDay, timezone, seq, startTime, content, deleted,
                    changed);
}

std::string PTask::toString() const {
  return RecordText("PTask")
      .field("uuid", uuid)
      .field("planPk", planPk)
      .field("link", link)
      .field("whichDay", whichDay)
      .field("timezone", timezone)
      .field("seq", seq)
      .field("startTime", startTime)
      .field("content", content)
      .field("deleted", deleted)
      .field("changed", changed)
      .finish();
}

PTask PTask::copyWith(const PTaskChanges& changes) const {
  // Only four fields can change; the plan, link, day, timezone and both flags come from this copy.
  PTask copy = *this;
  copy.uuid = changes.uuid.applyTo(uuid);
  copy.seq = changes.seq.value_or(seq);
  copy.startTime = changes.startTime.applyTo(startTime);
  copy.content = changes.content.value_or(content);
  return copy;
}

}  // namespace qm::model
