/*
 * Turns triggers and their dynamic-check questions into JSON, hashes and text, and reads them back
 * from JSON. A trigger holds one of four kinds in a variant: fromJson picks the kind from the
 * "pattern" key, and the other methods visit the held kind and branch on its type at compile time.
 * A new field has to be added to its kind's branch in reading, writing, hashing and printing
 * alike. The dynamic-check kind passes its nested question on to AskModel's own methods.
 */
#include "model/triggermodel.h"

#include <nlohmann/json.hpp>

#include "model/jsonobjectbuilder.h"
#include "model/tagsanddate.h"
#include "model/valuerecord.h"

namespace qm::model {
namespace {

// An absent text becomes an explicit JSON null, so the key is still written; an empty text stays
// an empty string.
Json textOrNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::string fourLines(const std::string& className, const std::string& key,
                      const std::string& message) {
  return "JsonReadException\nCould not create `" + className + "`.\nThere is a problem with \"" +
         key + "\".\n" + message;
}

}  // namespace

// The base class is built first, from the still intact arguments, which fourLines takes by
// reference. Only then are they moved into the fields, so the full text and the three parts agree.
JsonReadException::JsonReadException(std::string key, std::string className, std::string message)
    : std::runtime_error(fourLines(className, key, message)),
      m_key(std::move(key)),
      m_className(std::move(className)),
      m_message(std::move(message)) {}

AskModel AskModel::fromJson(const Json& object) {
  AskModel ask;
  // The keys are read one after another, so when several are bad the error concerns the first of
  // them. The JSON key is last_value, though the field is lastValue, and toJson must use the same
  // spelling.
  ask.about = requireJsonText(object, "about");
  ask.that = JsonValue(requireJsonObject(object, "that"));
  ask.lastValue = requireJsonText(object, "last_value");
  return ask;
}

Json AskModel::toJson() const {
  Json json = Json::object();
  json["about"] = about;
  json["that"] = that.json();
  json["last_value"] = lastValue;
  return json;
}

std::size_t AskModel::hash() const {
  return hashFields(about, that, lastValue);
}

std::string AskModel::toString() const {
  return RecordText("AskModel")
      .field("about", about)
      .field("that", that)
      .field("lastValue", lastValue)
      .finish();
}

TriggerModel TriggerModel::dateRP(std::optional<std::vector<std::string>> every,
                                  std::optional<std::vector<std::string>> on) {
  return DateRP{.every = std::move(every), .on = std::move(on)};
}

// The parameters start with the one required text, so callers can leave out the rest. The
// initializers below follow the struct's declaration order instead, as C++ demands of designated
// initializers, hence from before every.
TriggerModel TriggerModel::advancedRP(std::string every, std::optional<std::string> from,
                                      std::optional<std::string> on,
                                      std::optional<std::string> last) {
  return AdvancedRP{.from = std::move(from),
                    .every = std::move(every),
                    .on = std::move(on),
                    .last = std::move(last)};
}

TriggerModel TriggerModel::dependP(std::string ifValue, std::optional<std::string> after,
                                   std::optional<std::string> before) {
  return DependP{
      .ifValue = std::move(ifValue), .after = std::move(after), .before = std::move(before)};
}

TriggerModel TriggerModel::dynCheckP(AskModel ask) {
  return DynCheckP{.ask = std::move(ask)};
}

TriggerModel TriggerModel::fromJson(const Json& object) {
  const Json* pattern = jsonGiven(object, "pattern");
  const std::string name = pattern && pattern->is_string() ? pattern->get<std::string>() : "";
  // Only a string can name a kind. A missing pattern, or one of another type such as a number,
  // skips the comparisons and ends in the exception at the bottom.
  if (pattern && pattern->is_string()) {
    // The match is exact and case-sensitive. The pattern field is not copied from the JSON: each
    // struct's default already holds the name just matched.
    if (name == "DateRP") {
      return DateRP{.every = tagsAndDateFromJson(jsonGiven(object, "every")),
                    .on = tagsAndDateFromJson(jsonGiven(object, "on"))};
    }
    if (name == "AdvancedRP") {
      // Only every is required here; the other three may be absent. Braced initializers run left
      // to right, so a bad from is reported before a bad every.
      return AdvancedRP{.from = optionalJsonText(object, "from"),
                        .every = requireJsonText(object, "every"),
                        .on = optionalJsonText(object, "on"),
                        .last = optionalJsonText(object, "last")};
    }
    if (name == "DependP") {
      // The condition sits under the key "if", a C++ keyword, which is why the field is called
      // ifValue.
      return DependP{.ifValue = requireJsonText(object, "if"),
                     .after = optionalJsonText(object, "after"),
                     .before = optionalJsonText(object, "before")};
    }
    if (name == "DynCheckP") {
      return DynCheckP{.ask = AskModel::fromJson(requireJsonObject(object, "ask"))};
    }
  }
  // The message shows the offending pattern as text, or null when there was no pattern to point
  // to.
  const std::string shown = pattern ? jsonText(*pattern) : std::string("null");
  throw JsonReadException("pattern", "TriggerModel", "Invalid union type \"" + shown + "\"!");
}

Json TriggerModel::toJson() const {
  // The lambda names its return type, and each branch adds its keys to one builder after the
  // shared pattern key, which fromJson needs to choose the kind again.
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        JsonObjectBuilder json(5);
        json.add("pattern", k.pattern);
        if constexpr (std::is_same_v<K, DateRP>) {
          json.add("every", tagsAndDateToJson(k.every)).add("on", tagsAndDateToJson(k.on));
        } else if constexpr (std::is_same_v<K, AdvancedRP>) {
          json.add("from", textOrNull(k.from))
              .add("every", k.every)
              .add("on", textOrNull(k.on))
              .add("last", textOrNull(k.last));
        } else if constexpr (std::is_same_v<K, DependP>) {
          json.add("if", k.ifValue)
              .add("after", textOrNull(k.after))
              .add("before", textOrNull(k.before));
        } else {
          // Whatever is not one of the three kinds above lands here, which today means DynCheckP.
          // A fifth kind would also arrive here and fail to compile unless it had an ask member.
          json.add("ask", k.ask.toJson());
        }
        return json.build();
      },
      m_kind);
}

const std::string& TriggerModel::pattern() const {
  // The explicit reference return type matters: without it the lambda would return a copy, and the
  // method would hand out a reference to a dead temporary. The result points into this trigger and
  // lasts only as long as its held kind.
  return std::visit([](const auto& k) -> const std::string& { return k.pattern; }, m_kind);
}

std::size_t TriggerModel::hash() const {
  return std::visit(
      [this](const auto& k) -> std::size_t {
        using K = std::decay_t<decltype(k)>;
        // Equality of variants compares the held alternative first, so its index goes into the
        // hash too. Reordering the alternatives in Kind therefore changes the hash values.
        const std::size_t kind = m_kind.index();
        if constexpr (std::is_same_v<K, DateRP>) {
          // The pattern is a public field that takes part in the defaulted equality, so it is
          // hashed along with the rest.
          return hashFields(kind, k.pattern, k.every, k.on);
        } else if constexpr (std::is_same_v<K, AdvancedRP>) {
          return hashFields(kind, k.pattern, k.from, k.every, k.on, k.last);
        } else if constexpr (std::is_same_v<K, DependP>) {
          return hashFields(kind, k.pattern, k.ifValue, k.after, k.before);
        } else {
          // The question is hashed through its std::hash specialization, which calls
          // AskModel::hash.
          return hashFields(kind, k.pattern, k.ask);
        }
      },
      m_kind);
}

std::string TriggerModel::toString() const {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DateRP>) {
          // The record name carries the factory's spelling, dateRP, while the pattern field prints
          // the JSON name, DateRP.
          return RecordText("TriggerModel.dateRP")
              .field("pattern", k.pattern)
              .field("every", k.every)
              .field("on", k.on)
              .finish();
        } else if constexpr (std::is_same_v<K, AdvancedRP>) {
          return RecordText("TriggerModel.advancedRP")
              .field("pattern", k.pattern)
              .field("from", k.from)
              .field("every", k.every)
              .field("on", k.on)
              .field("last", k.last)
              .finish();
        } else if constexpr (std::is_same_v<K, DependP>) {
          return RecordText("TriggerModel.dependP")
              .field("pattern", k.pattern)
              .field("ifValue", k.ifValue)
              .field("after", k.after)
              .field("before", k.before)
              .finish();
        } else {
          // The question prints through its own toString, so the result nests:
          // TriggerModel.dynCheckP(pattern: DynCheckP, ask: AskModel(about: ...)).
          return RecordText("TriggerModel.dynCheckP")
              .field("pattern", k.pattern)
              .field("ask", k.ask)
              .finish();
        }
      },
      m_kind);
}

}  // namespace qm::model
