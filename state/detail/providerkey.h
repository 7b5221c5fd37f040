#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "state/lifetime.h"
#include "state/providerargument.h"

namespace qm::state::detail {

// A family argument with its type erased; only arguments of one family are ever compared.
class ArgumentBase {
 public:
  virtual ~ArgumentBase() = default;
  virtual std::size_t hash() const = 0;
  virtual bool equals(const ArgumentBase& other) const = 0;
};

template <class A>
class Argument final : public ArgumentBase {
 public:
  explicit Argument(A value) : m_value(std::move(value)) {}
  const A& value() const { return m_value; }
  std::size_t hash() const override { return argumentHash(m_value); }
  bool equals(const ArgumentBase& other) const override {
    return m_value == static_cast<const Argument&>(other).m_value;
  }

 private:
  A m_value;
};

// Who a state belongs to: a provider's identity (shared by its copies), plus the argument for a
// family member.
struct ProviderKey {
  std::shared_ptr<const void> identity;
  std::shared_ptr<const ArgumentBase> argument;

  ProviderKey familyKey() const { return ProviderKey{identity, nullptr}; }

  friend bool operator==(const ProviderKey& a, const ProviderKey& b) {
    if (a.identity != b.identity) {
      return false;
    }
    if (!a.argument || !b.argument) {
      return !a.argument && !b.argument;
    }
    return a.argument->equals(*b.argument);
  }
};

struct ProviderKeyHash {
  std::size_t operator()(const ProviderKey& key) const {
    std::size_t seed = std::hash<const void*>{}(key.identity.get());
    if (key.argument) {
      detail::combineHash(seed, key.argument->hash());
    }
    return seed;
  }
};

inline std::shared_ptr<const void> newIdentity() {
  return std::make_shared<const char>('\0');
}

// What a state is created with.
struct NodeInfo {
  ProviderKey key;
  std::string name;
  Lifetime lifetime;
};

}  // namespace qm::state::detail
