/*
 * Maps a list of texts to its shortest JSON form and back. An empty list does not survive the
 * trip: it is written as null, which reads back as none.
 */
#include "model/tagsanddate.h"

#include <nlohmann/json.hpp>

#include "model/errors.h"

namespace qm::model {

std::optional<std::vector<std::string>> tagsAndDateFromJson(const Json* value) {
  if (!value || value->is_null()) {
    return std::nullopt;
  }
  if (value->is_string()) {
    return std::vector<std::string>{value->get<std::string>()};
  }
  // An empty array gives an empty list here, not none.
  if (value->is_array()) {
    std::vector<std::string> items;
    items.reserve(value->size());
    // One item of another kind refuses the whole list: ["a", 1] throws and "a" is lost with it.
    for (const Json& item : *value) {
      if (!item.is_string()) {
        throw FormatException("Invalid TagsAndDate list element");
      }
      items.push_back(item.get<std::string>());
    }
    return items;
  }
  throw FormatException("Invalid TagsAndDate type");
}

Json tagsAndDateToJson(const std::optional<std::vector<std::string>>& value) {
  if (!value || value->empty()) {
    return nullptr;
  }
  if (value->size() == 1) {
    return value->front();
  }
  Json array = Json::array();
  for (const std::string& item : *value) {
    array.push_back(item);
  }
  return array;
}

}  // namespace qm::model
