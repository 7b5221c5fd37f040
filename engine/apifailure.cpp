#include "engine/apifailure.h"

namespace qm::engine {
namespace {

std::string text(const std::string& message, const std::optional<int>& status) {
  return "ApiFailure: " + message + " (status: " + (status ? std::to_string(*status) : "null") +
         ")";
}

}  // namespace

ApiFailure::ApiFailure(std::string message, std::optional<int> status, Kind kind)
    : std::runtime_error(text(message, status)),
      m_message(std::move(message)),
      m_status(status),
      m_kind(kind) {}

}  // namespace qm::engine
