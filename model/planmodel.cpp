/*
 * Converts a plan definition between its JSON form and PlanModel, and derives hashes, display
 * text, changed copies and the current action text from it. fromJson is the strict reader and
 * throws on the first bad key. parsePlanModelText wraps it for stored texts: a failed read becomes
 * a placeholder plan and a warning, and results are kept in a cache shared by all callers. Both
 * writers go through writeFields, so the JSON object and the stored text carry the same keys in
 * the same order.
 */
#include "model/planmodel.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/jsonobjectbuilder.h"
#include "model/jsontext.h"
#include "model/logger.h"
#include "model/tagsanddate.h"

namespace qm::model {
namespace {

Json optionalToJson(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json optionalToJson(const std::optional<std::int64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json optionalToJson(const std::optional<bool>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

PlanModel PlanModel::create(Json desc, std::vector<std::string> tag, std::optional<std::string> at,
                            std::optional<StyleModel> style, Assign assign) {
  // The index stays unset even when desc is a list, so behavior() starts with the first item.
  PlanModel model;
  model.desc = JsonValue(std::move(desc));
  model.tag = std::move(tag);
  model.at = std::move(at);
  model.style = std::move(style);
  model.assign = std::move(assign);
  return model;
}

PlanModel PlanModel::fromJson(const Json& object) {
  if (!object.is_object()) {
    throwWrongJsonKind("plan", "an object", &object);
  }
  PlanModel model;
  const Json* desc = jsonGiven(object, "desc");
  if (!desc) {
    throwWrongJsonKind("desc", "a text or a list of texts", nullptr);
  }
  model.desc = JsonValue(*desc);
  model.index = optionalJsonTruncatedInt(object, "index");
  const auto triggers = object.find("trigger");
  // A missing key and a value of the wrong kind share one error. The end iterator must not be
  // dereferenced, so a missing key is passed on as nullptr.
  if (triggers == object.end() || !triggers->is_array()) {
    throwWrongJsonKind("trigger", "a list of triggers",
                       triggers == object.end() ? nullptr : &*triggers);
  }
  for (const Json& item : *triggers) {
    if (!item.is_object()) {
      throwWrongJsonKind("trigger", "a list of trigger objects", &item);
    }
    model.trigger.push_back(TriggerModel::fromJson(item));
  }
  model.match = optionalJsonText(object, "match");
  model.tag = requireJsonTextList(object, "tag");
  model.at = optionalJsonText(object, "at");
  model.except = tagsAndDateFromJson(jsonGiven(object, "except"));
  model.delayIf = tagsAndDateFromJson(jsonGiven(object, "delay_if"));
  model.active = optionalJsonBool(object, "active");
  model.off = requireJsonBool(object, "off");
  model.startIf = tagsAndDateFromJson(jsonGiven(object, "start_if"));
  model.stopIf = tagsAndDateFromJson(jsonGiven(object, "stop_if"));
  model.sleep = optionalJsonTruncatedInt(object, "sleep");
  model.delIf = tagsAndDateFromJson(jsonGiven(object, "del_if"));
  model.maxCount = optionalJsonTruncatedInt(object, "max_count");
  if (const Json* style = jsonGiven(object, "style")) {
    if (!style->is_object()) {
      throwWrongJsonKind("style", "an object or null", style);
    }
    // Reached only for an object; without a given style the member keeps its empty default.
    model.style = StyleModel::fromJson(*style);
  }
  if (const Json* assign = jsonGiven(object, "assign")) {
    if (!assign->is_object()) {
      throwWrongJsonKind("assign", "an object or null", assign);
    }
    model.assign = Assign::fromJson(*assign);
  }
  model.comment = requireJsonText(object, "comment");
  return model;
}

namespace {

// The 18 keys in their fixed order, into either a JSON object or its text.
template <class Object>
auto writeFields(const PlanModel& plan, Object object) {
  Json triggers = Json::array();
  for (const TriggerModel& t : plan.trigger) {
    triggers.push_back(t.toJson());
  }
  // The order is part of the stored form: movedOnDefinitionText relies on desc and index coming
  // first with trigger right behind them. Moving one of these keys means changing that function
  // too.
  return object.add("desc", plan.desc.json())
      .add("index", optionalToJson(plan.index))
      .add("trigger", std::move(triggers))
      .add("match", optionalToJson(plan.match))
      .add("tag", Json(plan.tag))
      .add("at", optionalToJson(plan.at))
      .add("except", tagsAndDateToJson(plan.except))
      .add("delay_if", tagsAndDateToJson(plan.delayIf))
      .add("active", optionalToJson(plan.active))
      .add("off", plan.off)
      .add("start_if", tagsAndDateToJson(plan.startIf))
      .add("stop_if", tagsAndDateToJson(plan.stopIf))
      .add("sleep", optionalToJson(plan.sleep))
      .add("del_if", tagsAndDateToJson(plan.delIf))
      .add("max_count", optionalToJson(plan.maxCount))
      .add("style", StyleModel::toJson(plan.style))
      .add("assign", plan.assign.toJson())
      .add("comment", plan.comment)
      .build();
}

}  // namespace

Json PlanModel::toJson() const {
  // 18 is the number of add calls in writeFields and has to follow when a key is added there.
  return writeFields(*this, JsonObjectBuilder(18));
}

std::string PlanModel::toJsonString() const {
  return writeFields(*this, JsonObjectText(512));
}

std::string PlanModel::behavior() const {
  const Json& value = desc.json();
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (!value.is_array()) {
    return "error behavior";
  }
  // An empty list must leave here, because the modulo below would otherwise divide by zero.
  if (value.empty()) {
    return comment;
  }
  // Stays 0, the first item, when the index is unset, zero or negative. Otherwise the 1-based
  // index wraps round the list: with three items, index 5 gives (5 - 1) % 3 = 1, the second item,
  // and index 3 gives 2, the last.
  std::size_t position = 0;
  if (index && *index > 0) {
    position = static_cast<std::size_t>((*index - 1) % static_cast<std::int64_t>(value.size()));
  }
  const Json& item = value[position];
  // A list item that is not a text shows as its JSON text rather than failing the caller.
  return item.is_string() ? item.get<std::string>() : item.dump();
}

std::size_t PlanModel::hash() const {
  // Covers the same 18 fields as the defaulted equality. Leaving one out would still give equal
  // plans equal hashes, but plans differing only in that field would collide.
  return hashFields(desc, index, trigger, match, tag, at, except, delayIf, active, off, startIf,
                    stopIf, sleep, delIf, maxCount, style, assign, comment);
}

std::string PlanModel::toString() const {
  return RecordText("PlanModel")
      .field("desc", desc)
      .field("index", index)
      .field("trigger", trigger)
      .field("match", match)
      .field("tag", tag)
      .field("at", at)
      .field("except", except)
      .field("delayIf", delayIf)
      .field("active", active)
      .field("off", off)
      .field("startIf", startIf)
      .field("stopIf", stopIf)
      .field("sleep", sleep)
      .field("delIf", delIf)
      .field("maxCount", maxCount)
      .field("style", style)
      .field("assign", assign)
      .field("comment", comment)
      .finish();
}

PlanModel PlanModel::copyWith(const PlanModelChanges& changes) const {
  // Required fields use value_or, which can only keep or replace; optional ones use applyTo, which
  // can also clear them. C++ wants designated initialisers in declaration order, so reordering the
  // members of PlanModel means reordering these lines.
  return PlanModel{
      .desc = changes.desc.value_or(desc),
      .index = changes.index.applyTo(index),
      .trigger = changes.trigger.value_or(trigger),
      .match = changes.match.applyTo(match),
      .tag = changes.tag.value_or(tag),
      .at = changes.at.applyTo(at),
      .except = changes.except.applyTo(except),
      .delayIf = changes.delayIf.applyTo(delayIf),
      .active = active,
      .off = changes.off.value_or(off),
      .startIf = changes.startIf.applyTo(startIf),
      .stopIf = changes.stopIf.applyTo(stopIf),
      .sleep = changes.sleep.applyTo(sleep),
      .delIf = changes.delIf.applyTo(delIf),
      .maxCount = changes.maxCount.applyTo(maxCount),
      .style = changes.style.applyTo(style),
      .assign = assign,
      .comment = changes.comment.value_or(comment),
  };
}

namespace {

// Failures take three routes to the same placeholder: too much nesting, a value that is not an
// object, and an exception from the parser or from fromJson. Each one logs its own reason first.
PlanModel readPlanModelText(std::string_view text) {
  if (jsonNestsDeeperThan(text)) {
    logWarning("Unreadable plan definition: it nests more than " + std::to_string(kMaxJsonDepth) +
               " levels deep");
    return PlanModel::create(Json(std::string(kMalformedPlanDesc)));
  }
  try {
    const Json json = Json::parse(text);
    if (json.is_object()) {
      return PlanModel::fromJson(json);
    }
    logWarning("Unreadable plan definition: it is " + jsonKindName(json) + ", not an object");
  } catch (const std::exception& e) {
    logWarning(std::string("Unreadable plan definition: ") + e.what());
  }
  return PlanModel::create(Json(std::string(kMalformedPlanDesc)));
}

// Every list, the day generation and the plan-state application read the same stored texts
// again and again; reading is a pure function of the text, so recent results are kept.
class PlanTextCache {
 public:
  PlanModel get(std::string_view text) {
    // Held while the text is read as well, so two threads asking for the same new text parse it
    // once, at the price that other lookups wait meanwhile.
    const std::lock_guard lock(m_mutex);
    // The transparent comparator std::less<> lets the map be searched with the view itself,
    // without building a std::string for each lookup.
    const auto it = m_entries.find(text);
    if (it != m_entries.end()) {
      // Returned as a copy, since a reference into the map would dangle after a later call clears
      // it.
      return it->second;
    }
    PlanModel model = readPlanModelText(text);
    // A full cache is emptied as a whole instead of dropping single entries: the first new text
    // after 1024 entries clears them and becomes the only one. Placeholder results are kept too,
    // so an unreadable text logs its warning again only after such a clearing.
    if (m_entries.size() >= kCapacity) {
      m_entries.clear();
    }
    // The key is an owned string because the caller's view may end before the entry does.
    m_entries.emplace(std::string(text), model);
    return model;
  }

 private:
  static constexpr std::size_t kCapacity = 1024;
  std::mutex m_mutex;
  std::map<std::string, PlanModel, std::less<>> m_entries;
};

}  // namespace

PlanModel parsePlanModelText(std::string_view text) {
  // Made on the first call and shared by all later ones; C++ guarantees that concurrent first
  // calls construct it once.
  static PlanTextCache cache;
  return cache.get(text);
}

}  // namespace qm::model
