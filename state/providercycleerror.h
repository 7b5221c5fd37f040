#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/errors.h"

namespace qm::state {

// A provider that, through the providers it watches or reads, needs its own value. The chain
// starts and ends with that provider: "Cycle between providers: a -> b -> a".
class ProviderCycleError : public model::StateError {
 public:
  explicit ProviderCycleError(std::vector<std::string> chain)
      : model::StateError(message(chain)), m_chain(std::move(chain)) {}

  const std::vector<std::string>& chain() const { return m_chain; }

 private:
  static std::string message(const std::vector<std::string>& chain) {
    std::string out = "Cycle between providers: ";
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (i > 0) {
        out += " -> ";
      }
      out += chain[i];
    }
    return out;
  }

  std::vector<std::string> m_chain;
};

}  // namespace qm::state
