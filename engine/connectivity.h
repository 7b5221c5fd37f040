#pragma once

#include <vector>

#include "model/stream.h"

namespace qm::engine {

enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

// The operating system's network-connectivity changes: the kinds of connection after each
// change, on the core's thread.
class ConnectivitySource {
 public:
  virtual ~ConnectivitySource() = default;
  virtual model::Stream<std::vector<ConnectivityResult>> changes() = 0;
};

}  // namespace qm::engine
