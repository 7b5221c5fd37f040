#include "engine/maintenancemarkers.h"

#include <limits>
#include <string>

#include "model/errors.h"
#include "model/logger.h"

namespace qm::engine {

std::optional<std::int64_t> readCleanupMarker(const services::PreferencesStore& store,
                                              std::string_view key) {
  try {
    return store.getInt(key);
  } catch (const model::TypeError&) {
    model::logWarning("The maintenance marker " + std::string(key) +
                      " is not a number; the clean-up runs as if it had never run");
    return std::nullopt;
  }
}

bool isCleanupDue(const services::PreferencesStore& store, std::string_view key,
                  std::int64_t nowMs) {
  const std::optional<std::int64_t> last = readCleanupMarker(store, key);
  if (!last || *last > nowMs) {
    return true;
  }
  // now >= last here, so the difference is not negative; it leaves 64 bits only when last lies
  // far before the epoch, and then a day has certainly passed.
  std::int64_t elapsed = 0;
  if (__builtin_sub_overflow(nowMs, *last, &elapsed)) {
    return true;
  }
  return elapsed >= millisPerDay;
}

std::int64_t cleanupCutoff(std::int64_t nowMs, std::int64_t days) {
  std::int64_t span = 0;
  std::int64_t cutoff = 0;
  if (days < 1 || __builtin_mul_overflow(days, millisPerDay, &span) ||
      __builtin_sub_overflow(nowMs, span, &cutoff)) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return cutoff;
}

}  // namespace qm::engine
