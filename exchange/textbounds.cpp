#include "exchange/textbounds.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "services/textlimits.h"

namespace qm::exchange {

OverlongTextError::OverlongTextError(std::string field)
    : std::runtime_error("\"" + field + "\" is longer than 100,000 characters"),
      m_field(std::move(field)) {}

std::string OverlongTextError::message(const services::AppLocalizations& texts) const {
  return m_place + services::overlongTextMessage(texts, m_field);
}

void checkTextLength(std::string_view field, std::string_view text) {
  if (services::isOverlongText(text)) {
    throw OverlongTextError(std::string(field));
  }
}

void checkJsonTexts(const model::Json& value, std::string_view field) {
  // An explicit stack, filled back to front so that the first long text in document order is
  // the one named.
  std::vector<std::pair<const model::Json*, std::string_view>> pending{{&value, field}};
  while (!pending.empty()) {
    const auto [at, name] = pending.back();
    pending.pop_back();
    if (at->is_string()) {
      checkTextLength(name, at->get_ref<const std::string&>());
    } else if (at->is_object()) {
      for (auto it = at->rbegin(); it != at->rend(); ++it) {
        pending.emplace_back(&it.value(), it.key());
      }
    } else if (at->is_array()) {
      for (auto it = at->rbegin(); it != at->rend(); ++it) {
        pending.emplace_back(&*it, name);
      }
    }
  }
}

}  // namespace qm::exchange
