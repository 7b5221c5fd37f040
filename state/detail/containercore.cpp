/*
 * Keeps the graph of provider states up to date lazily and tells listeners about changes. A change
 * marks direct dependents dirty and those further on check, then posts a flush; ensureFresh later
 * rebuilds, on a read or in that flush, just what is affected. Work runs inside operation(), and
 * the end of the outermost one drains the notification queue. Auto-dispose nodes without users are
 * collected as candidates and disposed in a posted task. Graph edges are raw pointers stored on
 * both ends, so both ends must be updated together.
 */
#include "state/detail/containercore.h"

#include <algorithm>
#include <string>

#include "model/errors.h"
#include "state/detail/node.h"
#include "state/providercycleerror.h"

namespace qm::state::detail {

namespace {

// Removes one entry at most, which is enough because addDependency never adds an edge twice.
void eraseOne(std::vector<NodeBase*>& nodes, NodeBase* node) {
  auto it = std::find(nodes.begin(), nodes.end(), node);
  if (it != nodes.end()) {
    nodes.erase(it);
  }
}

bool contains(const std::vector<NodeBase*>& nodes, const NodeBase* node) {
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

}  // namespace

ContainerCore::ContainerCore(model::Scheduler& scheduler, std::vector<Override> overrides)
    : m_scheduler(scheduler) {
  // A later override of the same provider wins, as a later assignment would.
  for (auto& override : overrides) {
    m_overrides.insert_or_assign(override.key(), std::move(override));
  }
}

ContainerCore::~ContainerCore() {
  // Set first, so that disposers run below cannot post another flush or dispose check.
  m_tearingDown = true;
  if (m_flushPosted) {
    m_scheduler.cancel(m_flushTask);
  }
  if (m_disposePosted) {
    m_scheduler.cancel(m_disposeTask);
  }
  // Every live node is marked disposed, oldest first, before any disposer runs. The shared
  // pointers keep them all alive until the last disposer is done, since the edges between them are
  // raw.
  std::vector<std::shared_ptr<NodeBase>> nodes;
  for (const auto& weak : m_creationOrder) {
    if (auto node = weak.lock()) {
      node->m_disposed = true;
      node->bumpGeneration();
      nodes.push_back(std::move(node));
    }
  }
  for (const auto& node : nodes) {
    runDisposers(*node);
    node->release();
  }
  m_notifyQueue.clear();
  m_nodes.clear();
}

std::shared_ptr<NodeBase> ContainerCore::find(const ProviderKey& key) const {
  auto it = m_nodes.find(key);
  return it == m_nodes.end() ? nullptr : it->second;
}

std::shared_ptr<NodeBase> ContainerCore::obtain(const ProviderKey& key, const NodeMaker& maker) {
  if (auto existing = find(key)) {
    return existing;
  }
  auto node = maker.make(*this, maker.provider);
  m_nodes.emplace(key, node);
  // Drops expired entries now and then, so that nodes made and disposed over and over do not grow
  // the list without end. With 10 live nodes the sweep runs once the list holds more than 36
  // entries.
  if (m_creationOrder.size() > 2 * m_nodes.size() + 16) {
    std::erase_if(m_creationOrder,
                  [](const std::weak_ptr<NodeBase>& weak) { return weak.expired(); });
  }
  m_creationOrder.push_back(node);
  return node;
}

const Override* ContainerCore::findOverride(const ProviderKey& key) const {
  auto it = m_overrides.find(key);
  if (it == m_overrides.end() && key.argument) {
    it = m_overrides.find(key.familyKey());
  }
  return it == m_overrides.end() ? nullptr : &it->second;
}

// A check node first refreshes its dependencies and is rebuilt only if one of them changed. Say C
// watches B and B watches A: a change of A makes B dirty and C check. Reading C rebuilds B; if B
// reports a change, markDependents turns C dirty and C is rebuilt too, otherwise C becomes clean
// without running its body.
void ContainerCore::ensureFresh(NodeBase& node) {
  if (node.m_visiting) {
    // The chain starts where the node first stands on the stack: with X, A, B on it and B asking
    // for A, it reads A, B, A.
    std::vector<std::string> chain;
    auto it = std::find(m_stack.begin(), m_stack.end(), &node);
    for (; it != m_stack.end(); ++it) {
      chain.push_back((*it)->name());
    }
    chain.push_back(node.name());
    throw ProviderCycleError(std::move(chain));
  }
  if (node.m_status == NodeBase::Status::clean) {
    return;
  }
  node.m_visiting = true;
  m_stack.push_back(&node);
  // Undone by a destructor so that a body that throws does not leave the node marked as visiting.
  struct Pop {
    ContainerCore& core;
    NodeBase& node;
    ~Pop() {
      node.m_visiting = false;
      core.m_stack.pop_back();
    }
  } pop{*this, node};

  if (node.m_status == NodeBase::Status::check) {
    const auto dependencies = node.m_dependencies;
    for (NodeBase* dependency : dependencies) {
      if (dependency->m_visiting) {
        // Part of a cycle: let the body run, so the cycle is reported where it is watched.
        node.m_status = NodeBase::Status::dirty;
        break;
      }
      ensureFresh(*dependency);
      // Stops at the first change: the rebuilt body may no longer watch the later dependencies, so
      // they are not built for nothing.
      if (node.m_status == NodeBase::Status::dirty) {
        break;
      }
    }
    if (node.m_status == NodeBase::Status::check) {
      node.m_status = NodeBase::Status::clean;
    }
  }
  if (node.m_status == NodeBase::Status::dirty) {
    recompute(node);
  }
}

// Rebuilds in a fixed order: clean up after the last build, cut the old edges, run the body, which
// adds edges anew through watch, then publish the change. Dependencies can therefore differ from
// one build to the next.
void ContainerCore::recompute(NodeBase& node) {
  runDisposers(node);
  auto previous = std::exchange(node.m_dependencies, {});
  for (NodeBase* dependency : previous) {
    eraseOne(dependency->m_dependents, &node);
  }
  node.bumpGeneration();
  node.m_computing = true;
  node.m_changedWhileComputing = false;
  ++m_buildDepth;
  // Runs on a throw as well: the node then counts as clean and is not built again until something
  // marks it.
  struct Done {
    ContainerCore& core;
    NodeBase& node;
    ~Done() {
      --core.m_buildDepth;
      node.m_computing = false;
      node.m_status = NodeBase::Status::clean;
    }
  };
  {
    Done done{*this, node};
    node.compute();
  }
  // valueChanged only set this flag during the build. Dependents waiting in ensureFresh with
  // status check become dirty here.
  if (node.m_changedWhileComputing) {
    node.m_changedWhileComputing = false;
    ++node.m_changeCount;
    queueNotification(node);
    markDependents(node);
  }
  // Left until after the body, so a dependency that is watched again is not offered for disposal.
  for (NodeBase* dependency : previous) {
    if (!contains(node.m_dependencies, dependency)) {
      releaseIfUnused(*dependency);
    }
  }
}

void ContainerCore::addDependency(NodeBase& dependent, NodeBase& dependency) {
  if (!contains(dependent.m_dependencies, &dependency)) {
    dependent.m_dependencies.push_back(&dependency);
    dependency.m_dependents.push_back(&dependent);
  }
}

void ContainerCore::valueChanged(NodeBase& node) {
  if (node.m_computing) {
    node.m_changedWhileComputing = true;
    return;
  }
  operation([&] {
    ++node.m_changeCount;
    queueNotification(node);
    markDependents(node);
  });
}

// A dependent that was not clean has had its own dependents marked already, so the walk goes on
// only from clean ones.
void ContainerCore::markDependents(NodeBase& node) {
  if (node.m_dependents.empty()) {
    return;
  }
  for (NodeBase* dependent : node.m_dependents) {
    const auto was = dependent->m_status;
    dependent->m_status = NodeBase::Status::dirty;
    if (was == NodeBase::Status::clean) {
      markCheck(*dependent);
    }
  }
  scheduleFlush();
}

// Touches only clean nodes, so a dirty mark is never weakened and a node reached by two paths is
// walked once.
void ContainerCore::markCheck(NodeBase& node) {
  for (NodeBase* dependent : node.m_dependents) {
    if (dependent->m_status == NodeBase::Status::clean) {
      dependent->m_status = NodeBase::Status::check;
      markCheck(*dependent);
    }
  }
}

// Refused during a build because recompute ends by setting the status to clean, which would wipe
// out the mark. Nothing is rebuilt here; the flush is posted even without dependents, as the node
// itself may have listeners.
void ContainerCore::invalidate(NodeBase& node) {
  if (node.m_visiting) {
    throw model::StateError("A provider cannot be invalidated while it is being built: " +
                            node.name());
  }
  operation([&] {
    const auto was = node.m_status;
    node.m_status = NodeBase::Status::dirty;
    if (was == NodeBase::Status::clean) {
      markCheck(node);
    }
    scheduleFlush();
  });
}

void ContainerCore::invalidateKey(const ProviderKey& key) {
  operation([&] {
    if (auto node = find(key)) {
      invalidate(*node);
    }
  });
}

// If one member is being built, invalidate throws and the members after it, in no particular
// order, stay unmarked.
void ContainerCore::invalidateFamily(const std::shared_ptr<const void>& identity) {
  operation([&] {
    std::vector<std::shared_ptr<NodeBase>> members;
    for (const auto& [key, node] : m_nodes) {
      if (key.identity == identity) {
        members.push_back(node);
      }
    }
    for (const auto& member : members) {
      invalidate(*member);
    }
  });
}

// The cast is unchecked, so every NodeMaker passed in must make a ValueNode.
std::shared_ptr<ValueNode> ContainerCore::fresh(const ProviderKey& key, const NodeMaker& maker) {
  auto node = std::static_pointer_cast<ValueNode>(obtain(key, maker));
  ensureFresh(*node);
  return node;
}

Boxed ContainerCore::read(const ProviderKey& key, const NodeMaker& maker) {
  return operation([&] {
    auto node = fresh(key, maker);
    // Reading adds no user, so an auto-dispose node without any becomes a candidate at once. It is
    // disposed in a later task at the earliest.
    releaseIfUnused(*node);
    return node->value();
  });
}

Boxed ContainerCore::watch(NodeBase& dependent, const ProviderKey& key, const NodeMaker& maker) {
  if (!dependent.isComputing()) {
    throw model::StateError("watch is only allowed while a provider is being built: " +
                            dependent.name());
  }
  auto dependency = fresh(key, maker);
  // The edge is added before value() can rethrow the dependency's failure, so a dependent that
  // failed this way is still marked when the dependency changes.
  addDependency(dependent, *dependency);
  return dependency->value();
}

model::Subscription ContainerCore::listen(const ProviderKey& key, const NodeMaker& maker,
                                          BoxedListener onValue,
                                          std::function<void(std::exception_ptr)> onError) {
  return operation([&] {
    auto node = fresh(key, maker);
    return node->addListener(std::move(onValue), std::move(onError));
  });
}

void* ContainerCore::notifier(const ProviderKey& key, const NodeMaker& maker,
                              const std::type_info& type) {
  return operation([&] {
    auto node = fresh(key, maker);
    releaseIfUnused(*node);
    // The types must match exactly; asking for a base class of the notifier's type fails.
    if (!node->notifierType() || *node->notifierType() != type) {
      throw model::StateError(node->name() + " has no notifier");
    }
    if (!node->notifier()) {
      node->value();  // rethrows why the notifier could not be made
    }
    return node->notifier();
  });
}

// A node changed several times before the drain is queued once. Its listeners are called once for
// all those changes.
void ContainerCore::queueNotification(NodeBase& node) {
  if (node.m_queued || !node.hasListeners()) {
    return;
  }
  node.m_queued = true;
  m_notifyQueue.push_back(node.weak_from_this());
}

bool ContainerCore::isUnused(const NodeBase& node) {
  return !node.hasListeners() && node.m_dependents.empty();
}

// Only records a candidate, possibly twice; runDisposeChecks tests again, because the node may
// have gained a user by then.
void ContainerCore::releaseIfUnused(NodeBase& node) {
  if (m_tearingDown || node.m_disposed || node.info().lifetime != Lifetime::autoDispose ||
      !isUnused(node)) {
    return;
  }
  m_disposeCandidates.push_back(node.weak_from_this());
  scheduleDisposeCheck();
}

void ContainerCore::scheduleFlush() {
  if (m_flushPosted || m_tearingDown) {
    return;
  }
  m_flushPosted = true;
  // Held weakly, so a posted task does not keep the container alive.
  std::weak_ptr<ContainerCore> weak = weak_from_this();
  m_flushTask = m_scheduler.post([weak] {
    if (auto core = weak.lock()) {
      core->flush();
    }
  });
}

void ContainerCore::flush() {
  // Reset first, so that changes made during this flush can post another.
  m_flushPosted = false;
  operation([&] {
    // Collected before building, because a body may create nodes and so change m_nodes during the
    // walk. Stale nodes that neither have listeners nor feed one that does stay stale until read.
    std::vector<std::shared_ptr<NodeBase>> listened;
    for (const auto& [key, node] : m_nodes) {
      if (node->m_status != NodeBase::Status::clean && node->hasListeners()) {
        listened.push_back(node);
      }
    }
    for (const auto& node : listened) {
      if (!node->m_disposed) {
        ensureFresh(*node);
      }
    }
  });
}

void ContainerCore::scheduleDisposeCheck() {
  if (m_disposePosted || m_tearingDown) {
    return;
  }
  m_disposePosted = true;
  std::weak_ptr<ContainerCore> weak = weak_from_this();
  m_disposeTask = m_scheduler.post([weak] {
    if (auto core = weak.lock()) {
      core->runDisposeChecks();
    }
  });
}

void ContainerCore::runDisposeChecks() {
  m_disposePosted = false;
  operation([&] {
    // Disposing a node may leave the nodes it watched unused; those go in the same turn.
    while (!m_disposeCandidates.empty()) {
      // The list is swapped out because dispose can add new candidates while this one is walked.
      auto candidates = std::exchange(m_disposeCandidates, {});
      for (const auto& weak : candidates) {
        auto node = weak.lock();
        if (node && !node->m_disposed && node->info().lifetime == Lifetime::autoDispose &&
            !node->m_visiting && isUnused(*node)) {
          dispose(*node);
        }
      }
    }
  });
}

// The caller must have checked that the node is unused: only the edges to its dependencies are cut
// here, not any from dependents. The local shared pointer keeps the node alive after m_nodes lets
// go of it.
void ContainerCore::dispose(NodeBase& node) {
  auto keepAlive = node.shared_from_this();
  node.m_disposed = true;
  node.bumpGeneration();
  runDisposers(node);
  node.release();
  for (NodeBase* dependency : std::exchange(node.m_dependencies, {})) {
    eraseOne(dependency->m_dependents, &node);
    releaseIfUnused(*dependency);
  }
  auto it = m_nodes.find(node.info().key);
  if (it != m_nodes.end() && it->second.get() == &node) {
    m_nodes.erase(it);
  }
}

void ContainerCore::runDisposers(NodeBase& node) noexcept {
  // Taken off the node before the calls, so each callback runs once and may register another
  // without disturbing the loop.
  for (auto& callback : std::exchange(node.m_disposers, {})) {
    try {
      callback();
    } catch (...) {
      // A clean-up that fails has nobody to report to; the others still run.
    }
  }
}

// A listener's exception from drain leaves through here, so an operation can throw although its
// own work succeeded.
void ContainerCore::leave() {
  --m_depth;
  if (m_depth == 0) {
    drain();
  }
}

void ContainerCore::leaveAfterFailure() noexcept {
  --m_depth;
  if (m_depth == 0) {
    try {
      drain();
    } catch (...) {
      // The failure that is already on its way wins over a listener's.
    }
  }
}

void ContainerCore::drain() {
  if (m_draining) {
    return;
  }
  m_draining = true;
  std::exception_ptr firstFailure;
  while (!m_notifyQueue.empty()) {
    auto node = m_notifyQueue.front().lock();
    m_notifyQueue.pop_front();
    if (!node) {
      continue;
    }
    // Cleared before the call, so a listener that changes this same node gets it queued again.
    node->m_queued = false;
    if (node->m_disposed) {
      continue;
    }
    // Keeps the depth above zero while listeners run: an operation inside one goes from 1 to 2 and
    // back to 1, so it does not drain, and what it queues is handled by this loop.
    ++m_depth;
    try {
      node->notifyListeners();
    } catch (...) {
      if (!firstFailure) {
        firstFailure = std::current_exception();
      }
    }
    --m_depth;
  }
  m_draining = false;
  if (firstFailure) {
    std::rethrow_exception(firstFailure);
  }
}

}  // namespace qm::state::detail
