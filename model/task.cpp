/*
 * Converts tasks to and from JSON, makes changed copies, decides whether a task wants a reminder,
 * and parses the style and assign texts of a stored row. Reading fills a local task field by field
 * and throws at the first bad one, so a half-read task is never returned. The two schedule fields
 * depend on the time zone read before them, while the other timestamps are parsed as they stand.
 * Column texts pass a nesting check before they reach the JSON parser.
 */
#include "model/task.h"

#include <nlohmann/json.hpp>

#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/timezones.h"
#include "model/uuidjson.h"

namespace qm::model {

namespace {

Json isoOrNull(const std::optional<DateTime>& value) {
  return value ? Json(value->toIsoString()) : Json(nullptr);
}

DateTime parseIsoText(const std::string& text) {
  auto parsed = DateTime::parseIso(text);
  if (!parsed) {
    throw FormatException("Invalid date format: " + text);
  }
  return *parsed;
}

// Only an absent text gives none; one that is present but unreadable throws instead of being
// dropped.
std::optional<DateTime> optionalIso(const Json& object, std::string_view key) {
  const auto text = optionalJsonText(object, key);
  if (!text) {
    return std::nullopt;
  }
  return parseIsoText(*text);
}

// The text without its zone designator ("Z", "+08", "+0800", "-05:00" and a blank before it).
// Only called for texts that parseIso read as having one, so a time part is present and the
// designator is the last sign in the text.
std::string_view withoutZoneDesignator(std::string_view text) {
  // "end" is one past the last character kept. For "07:00+0800" the digits go first, then the
  // plus, leaving "07:00". A text without a designator would lose its clock to the same loop:
  // "07:00" alone would come out empty.
  std::size_t end = text.size();
  if (end > 0 && (text[end - 1] == 'Z' || text[end - 1] == 'z')) {
    --end;
  } else {
    // Colons are passed over too, so "-05:00" is eaten back to its sign in one run.
    while (end > 0 && ((text[end - 1] >= '0' && text[end - 1] <= '9') || text[end - 1] == ':')) {
      --end;
    }
    if (end > 0 && (text[end - 1] == '+' || text[end - 1] == '-')) {
      --end;
    }
  }
  if (end > 0 && text[end - 1] == ' ') {
    --end;
  }
  return text.substr(0, end);
}

// A schedule field ("date", "startTime"). The ISO reader turns a text with a zone designator
// into UTC, which would move a zoned task written as "07:00+0800" to the day before; such a
// value is placed in the task's own zone instead, or, without a zone the database knows, keeps
// the wall-clock fields it was written with, as a floating value.
std::optional<DateTime> scheduleIso(const Json& object, std::string_view key,
                                    const std::optional<std::string>& timezone) {
  const auto text = optionalJsonText(object, key);
  if (!text) {
    return std::nullopt;
  }
  const DateTime parsed = parseIsoText(*text);
  // A value that is not UTC was written without a designator, so its wall-clock fields are already
  // the intended ones.
  if (!parsed.isUtc()) {
    return parsed;
  }
  // The moment is kept and the clock follows the zone: "07:00+0800" is 23:00 UTC of the day
  // before, which a zone at +08 shows as 07:00 on the written day again, and a zone at +09 as
  // 08:00.
  if (timezone && !timezone->empty()) {
    if (const date::time_zone* zone = tryFindZone(*timezone)) {
      return parsed.toZone(zone);
    }
  }
  // Reached with no zone, an empty one or an unknown name. The text is parsed a second time
  // without its designator, so "07:00+0800" gives a floating 07:00.
  return parseIsoText(std::string(withoutZoneDesignator(*text)));
}

}  // namespace

// The keys mix two spellings, such as "startTime" and "completed_at", and fromJson looks up
// exactly these, so renaming one here alone breaks the round trip.
Json Task::toJson() const {
  Json json = Json::object();
  json["uuid"] = uuidToJson(uuid);
  json["planPk"] = uuidToJson(planPk);
  json["link"] = link.toJson();
  json["content"] = content;
  json["date"] = isoOrNull(date);
  json["startTime"] = isoOrNull(startTime);
  json["timezone"] = timezone ? Json(*timezone) : Json(nullptr);
  json["scheduledTs"] = scheduledTs;
  json["style"] = StyleModel::toJson(style);
  json["assign"] = assign.toJson();
  json["seq"] = seq;
  json["done"] = done;
  json["deleted"] = deleted;
  json["completed_at"] = isoOrNull(completedAt);
  json["updated_at"] = isoOrNull(updatedAt);
  json["created_at"] = createdAt.toIsoString();
  json["tag"] = tag;
  json["notification_id"] = notificationId ? Json(*notificationId) : Json(nullptr);
  json["sync"] = sync.toJson();
  return json;
}

// The link, content, assign, seq, done, deleted and created_at entries have no fallback here; the
// others may be absent.
Task Task::fromJson(const Json& object) {
  if (!object.is_object()) {
    throwWrongJsonKind("task", "an object", &object);
  }
  // An absent id becomes the zero id instead of an error. The task's own id keeps that value,
  // while the plan's goes on through linkIdOrNone.
  const auto uuidAt = [&object](std::string_view key) {
    const Json* value = jsonGiven(object, key);
    return value ? parseImportUuid(*value) : UuidBytes::zero();
  };
  Task task;
  task.uuid = uuidAt("uuid");
  task.planPk = linkIdOrNone(uuidAt("planPk"));
  task.link = LinkModel::fromJson(requireJsonObject(object, "link"));
  task.content = requireJsonText(object, "content");
  // The zone comes first: the schedule fields are placed in it.
  task.timezone = optionalJsonText(object, "timezone");
  task.date = scheduleIso(object, "date", task.timezone);
  task.startTime = scheduleIso(object, "startTime", task.timezone);
  // Taken as given or 0, not worked out from the date and start time just read.
  task.scheduledTs = optionalJsonTruncatedInt(object, "scheduledTs").value_or(0);
  if (const Json* style = jsonGiven(object, "style")) {
    task.style = StyleModel::fromJson(*style);
  }
  task.assign = Assign::fromJson(requireJsonObject(object, "assign"));
  task.seq = requireJsonTruncatedInt(object, "seq");
  task.done = requireJsonBool(object, "done");
  task.deleted = requireJsonBool(object, "deleted");
  // These go through the plain reader, without the task's zone, because they record moments and
  // not a planned wall-clock time.
  task.completedAt = optionalIso(object, "completed_at");
  task.updatedAt = optionalIso(object, "updated_at");
  task.createdAt = parseIsoText(requireJsonText(object, "created_at"));
  if (jsonGiven(object, "tag")) {
    task.tag = requireJsonTextList(object, "tag");
  }
  task.notificationId = optionalJsonTruncatedInt(object, "notification_id");
  if (const Json* sync = jsonGiven(object, "sync")) {
    task.sync = SyncModel::fromJson(*sync);
  }
  return task;
}

// A missing style or an unset reminder option counts as no, and a task with a parent never
// qualifies. Neither done nor deleted is looked at, so a finished task can still answer yes.
bool Task::needsReminder() const {
  return style && style->reminder.value_or(false) && date && startTime && !link.parentId;
}

std::size_t Task::hash() const {
  return hashFields(uuid, planPk, link, content, date, startTime, timezone, scheduledTs, style,
                    assign, seq, done, deleted, completedAt, updatedAt, createdAt, tag,
                    notificationId, sync);
}

std::string Task::toString() const {
  return RecordText("Task")
      .field("uuid", uuid)
      .field("planPk", planPk)
      .field("link", link)
      .field("content", content)
      .field("date", date)
      .field("startTime", startTime)
      .field("timezone", timezone)
      .field("scheduledTs", scheduledTs)
      .field("style", style)
      .field("assign", assign)
      .field("seq", seq)
      .field("done", done)
      .field("deleted", deleted)
      .field("completedAt", completedAt)
      .field("updatedAt", updatedAt)
      .field("createdAt", createdAt)
      .field("tag", tag)
      .field("notificationId", notificationId)
      .field("sync", sync)
      .finish();
}

// Starts from a full copy because the changes cover only some of the fields; planPk, timezone,
// scheduledTs, assign, createdAt, tag, notificationId and sync carry over untouched. In
// particular, a new date or start time leaves scheduledTs as it was.
Task Task::copyWith(const TaskChanges& changes) const {
  Task task = *this;
  task.uuid = changes.uuid.applyTo(uuid);
  task.link = changes.link.value_or(link);
  task.content = changes.content.value_or(content);
  task.date = changes.date.applyTo(date);
  task.startTime = changes.startTime.applyTo(startTime);
  task.style = changes.style.applyTo(style);
  task.seq = changes.seq.value_or(seq);
  task.done = changes.done.value_or(done);
  task.deleted = changes.deleted.value_or(deleted);
  task.completedAt = changes.completedAt.applyTo(completedAt);
  task.updatedAt = changes.updatedAt.applyTo(updatedAt);
  return task;
}

namespace {

// The depth is checked on the raw text, before the parser builds anything from it. Malformed JSON
// is reported by the parser with its own exception type, not as a FormatException; the column name
// serves only the message.
Json parseColumn(std::string_view text, const char* column) {
  if (jsonNestsDeeperThan(text)) {
    throw FormatException(std::string("The stored ") + column + " nests more than " +
                          std::to_string(kMaxJsonDepth) + " levels deep");
  }
  return Json::parse(text);
}

}  // namespace

// Three stored forms mean no style: an absent column, an empty text and the JSON text null, the
// last one by way of StyleModel::fromJson.
std::optional<StyleModel> styleFromColumn(std::optional<std::string_view> text) {
  if (!text || text->empty()) {
    return std::nullopt;
  }
  return StyleModel::fromJson(parseColumn(*text, "style"));
}

// Unlike the style, this column has no form for "none": an empty text fails in the parser, and a
// JSON null fails the object check.
Assign assignFromColumn(std::string_view text) {
  const Json json = parseColumn(text, "assign");
  if (!json.is_object()) {
    throwWrongJsonKind("assign", "an object", &json);
  }
  return Assign::fromJson(json);
}

}  // namespace qm::model
