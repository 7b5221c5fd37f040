#pragma once

#include <cstdint>
#include <exception>
#include <optional>

namespace qm::engine {

// The retry rule of the day task list: the HTTP client's own request failure (no answer came)
// is retried after 600 ms × 2^retryCount while retryCount is at most 2, so after 600, 1200 and
// 2400 ms; nothing else is retried, a failed inference (ApiFailure) included. Gives the delay in
// milliseconds, or none for no retry.
std::optional<std::int64_t> retryOnNetworkError(int retryCount, std::exception_ptr error);

}  // namespace qm::engine
