#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace qm::engine {

// A failed server call: the server's own detail text (or the transport's message) and the HTTP
// status of the error answer, none when no answer came.
class ApiFailure : public std::runtime_error {
 public:
  enum class Kind { httpStatus, connection, timeout, other };

  ApiFailure(std::string message, std::optional<int> status, Kind kind = Kind::other);

  const std::string& message() const { return m_message; }
  const std::optional<int>& status() const { return m_status; }
  Kind kind() const { return m_kind; }
  // "ApiFailure: " + message + " (status: " + status + ")", with "null" for no status.
  std::string toString() const { return what(); }

 private:
  std::string m_message;
  std::optional<int> m_status;
  Kind m_kind;
};

}  // namespace qm::engine
