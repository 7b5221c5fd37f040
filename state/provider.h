#pragma once

#include <memory>
#include <string>
#include <utility>

#include "state/detail/boxed.h"
#include "state/detail/containercore.h"
#include "state/detail/node.h"
#include "state/detail/providerkey.h"
#include "state/detail/providerkinds.h"
#include "state/lifetime.h"
#include "state/override.h"

namespace qm::state {

// A provider: a name, a body that makes its state, and a lifetime. Providers are plain values
// defined once (usually `inline const` at namespace scope); copies are the same provider. The
// state itself lives in a ProviderContainer.
//
//   Provider<T>          body: T(Ref&)                      value: T
//   FutureProvider<T>    body: model::Future<T>(Ref&)       value: AsyncValue<T>
//   StreamProvider<T>    body: model::Stream<T>(Ref&)       value: AsyncValue<T>
//   NotifierProvider<N>  body: std::unique_ptr<N>()         value: N::State (N is a Notifier or
//                        (N's default constructor when omitted)    an AsyncNotifier)
template <class K>
class BasicProvider {
 public:
  using Kind = K;
  using Value = typename K::Value;
  using Body = typename K::Body;

  BasicProvider(std::string name, Body body, Lifetime lifetime = Lifetime::keepAlive)
      : m_key{detail::newIdentity(), nullptr},
        m_name(std::move(name)),
        m_lifetime(lifetime),
        m_body(std::move(body)) {}

  explicit BasicProvider(std::string name,
                         Lifetime lifetime = Lifetime::keepAlive) requires K::hasDefaultBody
      : BasicProvider(std::move(name), K::defaultBody(), lifetime) {}

  // The name; for a family member the text form, "name(argument)".
  const std::string& name() const { return m_name; }
  Lifetime lifetime() const { return m_lifetime; }

  // In a container made with this override the provider runs `body` instead.
  Override overrideWith(Body body) const {
    return Override(
        m_key, [body = std::move(body)](detail::ContainerCore& core, const detail::NodeInfo& info) {
          return K::makeNode(core, info, body);
        });
  }

  // In a container made with this override the provider has this value from the start. (For a
  // future or stream provider, an AsyncValue; a notifier provider is overridden with a body.)
  Override overrideWithValue(Value value) const requires(!requires { typename K::NotifierType; }) {
    return detail::fixedValueOverride(m_key, detail::box(std::move(value)),
                                      detail::equalityOf<Value>());
  }

  // For the container.
  const detail::ProviderKey& key() const { return m_key; }
  std::shared_ptr<detail::NodeBase> createNode(detail::ContainerCore& core) const {
    const detail::NodeInfo info{m_key, m_name, m_lifetime};
    if (const Override* replacement = core.findOverride(m_key)) {
      return replacement->create(core, info);
    }
    return K::makeNode(core, info, m_body);
  }
  void invalidateIn(detail::ContainerCore& core) const { core.invalidateKey(m_key); }

 private:
  template <class, class>
  friend class BasicFamily;

  BasicProvider(detail::ProviderKey key, std::string name, Lifetime lifetime, Body body)
      : m_key(std::move(key)),
        m_name(std::move(name)),
        m_lifetime(lifetime),
        m_body(std::move(body)) {}

  detail::ProviderKey m_key;
  std::string m_name;
  Lifetime m_lifetime;
  Body m_body;
};

template <class T>
using Provider = BasicProvider<detail::PlainKind<T>>;
template <class T>
using FutureProvider = BasicProvider<detail::FutureKind<T>>;
template <class T>
using StreamProvider = BasicProvider<detail::StreamKind<T>>;
template <class N>
using NotifierProvider = BasicProvider<detail::NotifierKind<N>>;

}  // namespace qm::state
