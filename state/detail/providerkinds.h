/*
 * Maps each kind of provider to the types and functions that BasicProvider is generic over.
 * makeNode turns a body into a node by passing it to the maker for that kind, and bind reduces a
 * family body and one argument to an ordinary body, so that makeNode can take either. The structs
 * hold no data; their functions are static.
 */
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "model/future.h"
#include "model/stream.h"
#include "state/asyncvalue.h"
#include "state/detail/asyncnode.h"
#include "state/detail/notifiernode.h"
#include "state/detail/plainnode.h"

// What each kind of provider is made of: its value type, its body, and how a family body is
// bound to one argument.
namespace qm::state::detail {

template <class T>
struct PlainKind {
  using Value = T;
  using Body = std::function<T(Ref&)>;
  template <class Arg>
  using FamilyBody = std::function<T(Ref&, const Arg&)>;
  // False rules out the BasicProvider constructor that takes no body, through its requires clause.
  static constexpr bool hasDefaultBody = false;

  static std::shared_ptr<NodeBase> makeNode(ContainerCore& core, const NodeInfo& info,
                                            const Body& body) {
    // makePlainNode takes the body by value, so the provider keeps its own for the nodes of other
    // containers.
    return makePlainNode<T>(core, info, body);
  }
  template <class Arg>
  static Body bind(FamilyBody<Arg> body, Arg argument) {
    // The closure owns both body and argument, so they outlive the bind call; with 7 bound, each
    // run calls body(ref, 7).
    return [body = std::move(body), argument = std::move(argument)](Ref& ref) {
      return body(ref, argument);
    };
  }
};

// Body and value types differ here: the body gives a future of T, while readers see an AsyncValue.
template <class T>
struct FutureKind {
  using Value = AsyncValue<T>;
  using Body = std::function<model::Future<T>(Ref&)>;
  template <class Arg>
  using FamilyBody = std::function<model::Future<T>(Ref&, const Arg&)>;
  static constexpr bool hasDefaultBody = false;

  static std::shared_ptr<NodeBase> makeNode(ContainerCore& core, const NodeInfo& info,
                                            const Body& body) {
    return makeFutureNode<T>(core, info, body);
  }
  template <class Arg>
  static Body bind(FamilyBody<Arg> body, Arg argument) {
    return [body = std::move(body), argument = std::move(argument)](Ref& ref) {
      return body(ref, argument);
    };
  }
};

// As with futures, readers see an AsyncValue, although the body returns a stream of T.
template <class T>
struct StreamKind {
  using Value = AsyncValue<T>;
  using Body = std::function<model::Stream<T>(Ref&)>;
  template <class Arg>
  using FamilyBody = std::function<model::Stream<T>(Ref&, const Arg&)>;
  static constexpr bool hasDefaultBody = false;

  static std::shared_ptr<NodeBase> makeNode(ContainerCore& core, const NodeInfo& info,
                                            const Body& body) {
    return makeStreamNode<T>(core, info, body);
  }
  template <class Arg>
  static Body bind(FamilyBody<Arg> body, Arg argument) {
    return [body = std::move(body), argument = std::move(argument)](Ref& ref) {
      return body(ref, argument);
    };
  }
};

// The body of a notifier provider makes the notifier object; by default N's own constructor
// (taking the argument, for a family).
template <class N>
struct NotifierKind {
  using NotifierType = N;
  using Value = typename N::State;
  using Body = std::function<std::unique_ptr<N>()>;
  template <class Arg>
  using FamilyBody = std::function<std::unique_ptr<N>(const Arg&)>;
  // An N that cannot be default-constructed gives false, and its provider must then be given a
  // body.
  static constexpr bool hasDefaultBody = std::default_initializable<N>;

  static Body defaultBody() {
    return [] { return std::make_unique<N>(); };
  }
  template <class Arg>
  static FamilyBody<Arg> defaultFamilyBody() {
    // Compiles only for an N that can be constructed from a const Arg; hasDefaultBody says nothing
    // about this case.
    return [](const Arg& argument) { return std::make_unique<N>(argument); };
  }
  static std::shared_ptr<NodeBase> makeNode(ContainerCore& core, const NodeInfo& info,
                                            const Body& body) {
    return makeNotifierNode<N>(core, info, body);
  }
  template <class Arg>
  static Body bind(FamilyBody<Arg> body, Arg argument) {
    // Takes no Ref, unlike the other kinds: the body only makes the object, which receives its Ref
    // later, in build.
    return [body = std::move(body), argument = std::move(argument)] { return body(argument); };
  }
};

}  // namespace qm::state::detail
