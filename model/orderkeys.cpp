#include "model/orderkeys.h"

namespace qm::model {

std::mt19937_64& orderKeyRandom() {
  // One per thread: a connection of another thread stores imports.
  static thread_local std::mt19937_64 generator = [] {
    std::random_device source;
    std::seed_seq seed{source(), source(), source(), source()};
    return std::mt19937_64(seed);
  }();
  return generator;
}

std::vector<std::int64_t> generateOrderKeys(std::int64_t count, std::int64_t start) {
  return generateOrderKeys(count, start, orderKeyRandom());
}

}  // namespace qm::model
