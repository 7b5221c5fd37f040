#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "model/future.h"

namespace qm::engine {

// A call of the credential store that did not complete. Messages never hold a secret.
class CredentialStoreError : public std::runtime_error {
 public:
  enum class Kind {
    // No store to talk to (no Secret Service on the session bus, no bus at all).
    unavailable,
    // The store is there but refused or failed the call.
    other,
  };
  CredentialStoreError(Kind kind, const std::string& message)
      : std::runtime_error(message), m_kind(kind) {}
  Kind kind() const { return m_kind; }

 private:
  Kind m_kind;
};

// The operating system's protected store of secrets, by name. Every call completes later,
// through the scheduler, and fails with CredentialStoreError; nothing waits for the store. The
// application implements it over the desktop's credential service; tests by hand.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret of that name, none when the store holds none.
  virtual model::Future<std::optional<std::string>> read(const std::string& name) = 0;
  virtual model::Future<std::monostate> write(const std::string& name,
                                              const std::string& secret) = 0;
  // Removing an absent name is not an error.
  virtual model::Future<std::monostate> remove(const std::string& name) = 0;
};

}  // namespace qm::engine
