#pragma once

#include <cstdint>

#include "model/clock.h"
#include "model/datetime.h"

namespace qm::test {

// A minute in the milliseconds that advanceMillis and the schedulers count.
inline constexpr std::int64_t kMinuteMs = 60 * 1000;

// A clock that stands still until the test moves it.
class ManualClock final : public model::Clock {
 public:
  explicit ManualClock(std::int64_t micros = 0) : m_micros(micros) {}
  explicit ManualClock(const model::DateTime& at) : m_micros(at.microsSinceEpoch()) {}

  std::int64_t nowMicros() const override { return m_micros; }
  void set(std::int64_t micros) { m_micros = micros; }
  void set(const model::DateTime& at) { m_micros = at.microsSinceEpoch(); }
  void advanceMicros(std::int64_t micros) { m_micros += micros; }
  void advanceMillis(std::int64_t millis) { m_micros += millis * 1000; }

 private:
  std::int64_t m_micros;
};

// Installs a ManualClock for the lifetime of the object.
class ScopedManualClock {
 public:
  explicit ScopedManualClock(const model::DateTime& at) : m_clock(at), m_scope(m_clock) {}
  explicit ScopedManualClock(std::int64_t micros = 0) : m_clock(micros), m_scope(m_clock) {}
  ManualClock& clock() { return m_clock; }

 private:
  ManualClock m_clock;
  model::ScopedClock m_scope;
};

}  // namespace qm::test
