/*
 * Holds the process-wide clock and local zone as two replaceable pointers, with the system clock
 * and UTC standing in while they are null. The scoped classes swap a pointer and put the old one
 * back.
 */
#include "model/clock.h"

#include <chrono>

#include "model/timezones.h"

namespace qm::model {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  }
};

const Clock* g_clock = nullptr;
const date::time_zone* g_localZone = nullptr;

}  // namespace

const Clock& clock() {
  static const SystemClock systemClock;
  return g_clock ? *g_clock : systemClock;
}

std::int64_t nowMicros() {
  return clock().nowMicros();
}

std::int64_t nowMillis() {
  const std::int64_t us = nowMicros();
  // Rounds down on both sides of zero: -1 microsecond gives -1 millisecond, not 0.
  return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

// Keeps only the address, so `c` must outlive this object; nested scopes must end in reverse
// order.
ScopedClock::ScopedClock(const Clock& c) : m_previous(g_clock) {
  g_clock = &c;
}
ScopedClock::~ScopedClock() {
  g_clock = m_previous;
}

const date::time_zone* localZone() {
  return g_localZone ? g_localZone : utcZone();
}
void setLocalZone(const date::time_zone* zone) {
  g_localZone = zone;
}

ScopedLocalZone::ScopedLocalZone(const date::time_zone* zone) : m_previous(g_localZone) {
  g_localZone = zone;
}
ScopedLocalZone::ScopedLocalZone(const char* zoneName) : ScopedLocalZone(findZone(zoneName)) {}
ScopedLocalZone::~ScopedLocalZone() {
  g_localZone = m_previous;
}

}  // namespace qm::model
