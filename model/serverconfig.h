#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/valuerecord.h"

namespace qm::model {

struct ServerConfigChanges;

// The sync and account server configuration shown on the settings page; empty texts when a
// server is not configured.
struct ServerConfig {
  std::string syncServerUrl{};
  std::string syncServerAppId{};
  std::string syncServerName{};
  std::string accountServerUrl{};

  friend bool operator==(const ServerConfig&, const ServerConfig&) = default;
  std::size_t hash() const;
  std::string toString() const;
  ServerConfig copyWith(const ServerConfigChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const ServerConfig& value) {
    return out << value.toString();
  }
};

// Fields left out (or none) keep their value.
struct ServerConfigChanges {
  std::optional<std::string> syncServerUrl{};
  std::optional<std::string> syncServerAppId{};
  std::optional<std::string> syncServerName{};
  std::optional<std::string> accountServerUrl{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::ServerConfig> {
  std::size_t operator()(const qm::model::ServerConfig& value) const noexcept {
    return value.hash();
  }
};
