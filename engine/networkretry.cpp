/*
 * Rethrows the stored exception to learn its type, so classes derived from HttpTransportError
 * match too, and turns the outcome into a delay or none.
 */
#include "engine/networkretry.h"

#include "engine/httptransport.h"

namespace qm::engine {

std::optional<std::int64_t> retryOnNetworkError(int retryCount, std::exception_ptr error) {
  if (retryCount < 0 || retryCount > 2 || !error) {
    return std::nullopt;
  }
  try {
    std::rethrow_exception(error);
  } catch (const HttpTransportError&) {
    return std::int64_t{600} << retryCount;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace qm::engine
