#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/detail/providerkey.h"
#include "state/ref.h"

namespace qm::state::detail {

class ContainerCore;

// The part of a provider's state that the dependency graph works on; ValueNode adds the value.
//
// Freshness follows the usual push-then-pull scheme: a change marks direct dependents dirty and
// their own dependents "check"; a node is brought up to date only when someone needs it, by
// first bringing its dependencies up to date and rebuilding only if one of them really changed.
class NodeBase : public std::enable_shared_from_this<NodeBase> {
 public:
  NodeBase(ContainerCore& core, NodeInfo info)
      : m_core(core), m_info(std::move(info)), m_ref(core, *this) {}
  virtual ~NodeBase() = default;
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  const NodeInfo& info() const { return m_info; }
  const std::string& name() const { return m_info.name; }
  ContainerCore& core() const { return m_core; }
  Ref& ref() { return m_ref; }

  bool isDisposed() const { return m_disposed; }
  bool isComputing() const { return m_computing; }
  // Changes on every build and dispose; a result started under an older generation is stale.
  std::uint64_t generation() const { return m_generation; }
  std::uint64_t bumpGeneration() { return ++m_generation; }
  std::uint64_t changeCount() const { return m_changeCount; }

  void addDisposer(std::function<void()> callback) { m_disposers.push_back(std::move(callback)); }

  virtual bool hasListeners() const = 0;

 protected:
  // Runs the body and stores its outcome through ValueNode::commit...; never throws.
  virtual void compute() = 0;
  // Drops what the state holds outside the graph (stream subscriptions), at dispose.
  virtual void release() {}
  virtual void notifyListeners() = 0;

 private:
  friend class ContainerCore;
  enum class Status { clean, check, dirty };

  ContainerCore& m_core;
  NodeInfo m_info;
  Ref m_ref;
  Status m_status = Status::dirty;
  bool m_visiting = false;
  bool m_computing = false;
  bool m_changedWhileComputing = false;
  bool m_disposed = false;
  bool m_queued = false;
  std::uint64_t m_generation = 0;
  std::uint64_t m_changeCount = 0;
  std::vector<NodeBase*> m_dependencies;
  std::vector<NodeBase*> m_dependents;
  std::vector<std::function<void()>> m_disposers;
};

}  // namespace qm::state::detail
