#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "model/jsonread.h"

namespace qm::model {

// An object written key by key, in order, when the keys are known to be distinct. Room for all
// of them is made once and no key is looked up, where operator[] of the ordered object searches
// the keys so far and regrows its list on every new key.
class JsonObjectBuilder {
 public:
  explicit JsonObjectBuilder(std::size_t keys) : m_object(Json::object()) {
    entries().reserve(keys);
  }

  JsonObjectBuilder& add(std::string_view key, Json value) {
    entries().emplace_back(std::string(key), std::move(value));
    return *this;
  }

  // Hands the object over; the builder is empty afterwards.
  Json build() { return std::move(m_object); }

 private:
  Json::object_t::Container& entries() {
    return static_cast<Json::object_t::Container&>(m_object.get_ref<Json::object_t&>());
  }

  Json m_object;
};

}  // namespace qm::model
