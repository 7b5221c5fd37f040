#pragma once

#include <set>
#include <utility>

#include "model/uuidbytes.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// The items chosen in a multi-select page, by uuid; empty at first. The page replaces the set
// as a whole.
class SelectionNotifier : public state::Notifier<std::set<model::UuidBytes>> {
 public:
  std::set<model::UuidBytes> build(state::Ref&) override { return {}; }

  void set(std::set<model::UuidBytes> next) { setState(std::move(next)); }
  void clear() { setState({}); }
};

}  // namespace qm::engine
