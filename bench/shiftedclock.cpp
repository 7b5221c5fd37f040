// Preloaded into a program a benchmark starts (LD_PRELOAD), so that the program lives on the
// day of a stored profile: the wall clock reads QUILLMOR_BENCH_CLOCK_SHIFT seconds later than
// the machine's. The monotonic clocks, which timers and the benchmark's own timing use, stay.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <cstdlib>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

long shiftSeconds() {
  static const long shift = [] {
    const char* text = std::getenv("QUILLMOR_BENCH_CLOCK_SHIFT");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
  }();
  return shift;
}

ClockGetTime realClockGetTime() {
  static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* time) {
  const int result = realClockGetTime()(clock, time);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
    time->tv_sec += shiftSeconds();
  }
  return result;
}

int gettimeofday(timeval* time, void*) {
  timespec now{};
  const int result = clock_gettime(CLOCK_REALTIME, &now);
  if (result == 0) {
    time->tv_sec = now.tv_sec;
    time->tv_usec = now.tv_nsec / 1000;
  }
  return result;
}

time_t time(time_t* out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (out != nullptr) {
    *out = now.tv_sec;
  }
  return now.tv_sec;
}

}  // extern "C"
