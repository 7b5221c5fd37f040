#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "state/detail/providerkey.h"

namespace qm::state {

namespace detail {
class ContainerCore;
class NodeBase;
}  // namespace detail

// A replacement of a provider (or of a whole family, or of one family member) given to a
// container when it is built: `provider.overrideWithValue(v)` or `provider.overrideWith(body)`.
// Tests build a fresh container with fakes this way; the application replaces the providers
// whose real value only exists once start-up has made it.
class Override {
 public:
  using Factory = std::function<std::shared_ptr<detail::NodeBase>(detail::ContainerCore&,
                                                                  const detail::NodeInfo&)>;

  Override(detail::ProviderKey key, Factory factory)
      : m_key(std::move(key)), m_factory(std::move(factory)) {}

  const detail::ProviderKey& key() const { return m_key; }
  std::shared_ptr<detail::NodeBase> create(detail::ContainerCore& core,
                                           const detail::NodeInfo& info) const {
    return m_factory(core, info);
  }

 private:
  detail::ProviderKey m_key;
  Factory m_factory;
};

}  // namespace qm::state
