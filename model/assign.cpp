/*
 * Converts an assignment record to and from JSON and gives it hashing, a text form and changed
 * copies. Reading fills in defaults for the two enum fields and rejects wrong kinds, while
 * writing, hashing and printing go through the same five fields.
 */
#include "model/assign.h"

#include <nlohmann/json.hpp>

#include "model/jsonobjectbuilder.h"

namespace qm::model {

Assign Assign::fromJson(const Json& object) {
  if (!object.is_object()) {
    throwWrongJsonKind("assign", "an object", &object);
  }
  Assign assign;
  // Lets the lambda return a reference when a key is not given, so it has to outlive both enum
  // reads.
  const Json null;
  const auto field = [&](std::string_view key) -> const Json& {
    const Json* value = jsonGiven(object, key);
    return value ? *value : null;
  };
  assign.to = enumFromJson<AssignTarget>(field("to")).value_or(AssignTarget::myself);
  assign.via = enumFromJson<AssignChannel>(field("via")).value_or(AssignChannel::app);
  assign.url = optionalJsonText(object, "url");
  if (const Json* data = jsonGiven(object, "data")) {
    if (!data->is_object()) {
      throwWrongJsonKind("data", "an object or null", data);
    }
    assign.data = JsonValue(*data);
  }
  assign.auth = optionalJsonText(object, "auth");
  return assign;
}

Json Assign::toJson() const {
  // Absent url, data and auth are written as null, so the five keys are present in each result.
  return JsonObjectBuilder(5)
      .add("to", std::string(enumName(to)))
      .add("via", std::string(enumName(via)))
      .add("url", url ? Json(*url) : Json(nullptr))
      .add("data", data ? data->json() : Json(nullptr))
      .add("auth", auth ? Json(*auth) : Json(nullptr))
      .build();
}

std::size_t Assign::hash() const {
  return hashFields(to, via, url, data, auth);
}

std::string Assign::toString() const {
  return RecordText("Assign")
      .field("to", to)
      .field("via", via)
      .field("url", url)
      .field("data", data)
      .field("auth", auth)
      .finish();
}

Assign Assign::copyWith(const AssignChanges& changes) const {
  // An empty change keeps the current enum; the optional fields go through applyTo with their
  // current value.
  return Assign{
      .to = changes.to.value_or(to),
      .via = changes.via.value_or(via),
      .url = changes.url.applyTo(url),
      .data = changes.data.applyTo(data),
      .auth = changes.auth.applyTo(auth),
  };
}

}  // namespace qm::model
