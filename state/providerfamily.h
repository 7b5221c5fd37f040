#pragma once

#include <memory>
#include <string>
#include <utility>

#include "state/detail/providerkey.h"
#include "state/lifetime.h"
#include "state/override.h"
#include "state/provider.h"
#include "state/providerargument.h"

namespace qm::state {

// A provider with one argument. `family(argument)` is the member for that argument: members
// with equal arguments (operator==, records field by field) are the same provider and share one
// state. A member's name is its text form: "name(argument)", or for a record argument (a pair or
// tuple) the name followed directly by the record's own "(a, b)".
//
//   ProviderFamily<T, Arg>          body: T(Ref&, const Arg&)
//   FutureProviderFamily<T, Arg>    body: model::Future<T>(Ref&, const Arg&)
//   StreamProviderFamily<T, Arg>    body: model::Stream<T>(Ref&, const Arg&)
//   NotifierProviderFamily<N, Arg>  body: std::unique_ptr<N>(const Arg&) (N(argument) when omitted)
template <class K, class Arg>
class BasicFamily {
 public:
  using Member = BasicProvider<K>;
  using Body = typename K::template FamilyBody<Arg>;

  BasicFamily(std::string name, Body body, Lifetime lifetime = Lifetime::keepAlive)
      : m_identity(detail::newIdentity()),
        m_name(std::move(name)),
        m_lifetime(lifetime),
        m_body(std::move(body)) {}

  explicit BasicFamily(std::string name,
                       Lifetime lifetime = Lifetime::keepAlive) requires requires {
    K::template defaultFamilyBody<Arg>();
  } : BasicFamily(std::move(name), K::template defaultFamilyBody<Arg>(), lifetime) {
  }

  Member operator()(Arg argument) const {
    std::string memberName = familyMemberName(m_name, argument);
    detail::ProviderKey key{m_identity, std::make_shared<const detail::Argument<Arg>>(argument)};
    return Member(std::move(key), std::move(memberName), m_lifetime,
                  K::bind(m_body, std::move(argument)));
  }

  const std::string& name() const { return m_name; }
  Lifetime lifetime() const { return m_lifetime; }

  // Every member runs `body` instead (an override of one member, `family(arg).overrideWith...`,
  // is preferred over this).
  Override overrideWith(Body body) const {
    return Override(
        detail::ProviderKey{m_identity, nullptr},
        [body = std::move(body)](detail::ContainerCore& core, const detail::NodeInfo& info) {
          const Arg& argument =
              static_cast<const detail::Argument<Arg>&>(*info.key.argument).value();
          return K::makeNode(core, info, K::bind(body, argument));
        });
  }

  // For the container: invalidating a family invalidates every member.
  void invalidateIn(detail::ContainerCore& core) const { core.invalidateFamily(m_identity); }

 private:
  std::shared_ptr<const void> m_identity;
  std::string m_name;
  Lifetime m_lifetime;
  Body m_body;
};

template <class T, class Arg>
using ProviderFamily = BasicFamily<detail::PlainKind<T>, Arg>;
template <class T, class Arg>
using FutureProviderFamily = BasicFamily<detail::FutureKind<T>, Arg>;
template <class T, class Arg>
using StreamProviderFamily = BasicFamily<detail::StreamKind<T>, Arg>;
template <class N, class Arg>
using NotifierProviderFamily = BasicFamily<detail::NotifierKind<N>, Arg>;

}  // namespace qm::state
