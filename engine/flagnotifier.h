#pragma once

#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// A choice of the pages that is not stored: one bool with its initial value.
class FlagNotifier : public state::Notifier<bool> {
 public:
  explicit FlagNotifier(bool initial) : m_initial(initial) {}

  bool build(state::Ref&) override { return m_initial; }
  void set(bool value) { setState(value); }

 private:
  bool m_initial;
};

}  // namespace qm::engine
