#pragma once

#include <cstdint>

namespace date {
class time_zone;
}

namespace qm::model {

// The one source of "now" for the whole core: UTC microseconds since the Unix epoch. Nothing else
// reads the wall clock, so tests install a clock of their own and move it instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMicros() const = 0;
};

// The process clock (the system clock unless a ScopedClock is active).
const Clock& clock();
std::int64_t nowMicros();
std::int64_t nowMillis();

// Installs a clock for the lifetime of this object; the previous one comes back afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* m_previous;
};

// The zone of "local" date-times. The core never asks the operating system: the application
// installs the system zone at start, tests install what they need; UTC until then.
const date::time_zone* localZone();
void setLocalZone(const date::time_zone* zone);

class ScopedLocalZone {
 public:
  explicit ScopedLocalZone(const date::time_zone* zone);
  // Looks the zone up by its IANA name; throws UnknownZoneError.
  explicit ScopedLocalZone(const char* zoneName);
  ~ScopedLocalZone();
  ScopedLocalZone(const ScopedLocalZone&) = delete;
  ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

 private:
  const date::time_zone* m_previous;
};

}  // namespace qm::model
