#pragma once

#include "state/notifier.h"

namespace qm::test {

// A notifier of a number that tests set or count up.
class CounterNotifier : public state::Notifier<int> {
 public:
  int build(state::Ref&) override { return 0; }
  void increment() { setState(state() + 1); }
  void set(int value) { setState(value); }
};

}  // namespace qm::test
