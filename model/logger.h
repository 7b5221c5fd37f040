#pragma once

#include <functional>
#include <string_view>

namespace qm::model {

enum class LogLevel { debug, info, warning, error };

// The core's one logging hook: a function that takes a level and a message. The application
// installs its own sink at start; until then messages go to standard error. Any thread may log:
// the sink is called by one thread at a time.
using LogSink = std::function<void(LogLevel level, std::string_view message)>;

void log(LogLevel level, std::string_view message);
inline void logDebug(std::string_view message) {
  log(LogLevel::debug, message);
}
inline void logInfo(std::string_view message) {
  log(LogLevel::info, message);
}
inline void logWarning(std::string_view message) {
  log(LogLevel::warning, message);
}
inline void logError(std::string_view message) {
  log(LogLevel::error, message);
}

// "debug", "info", "warning", "error".
std::string_view logLevelName(LogLevel level);

// Replaces the sink; an empty function restores the standard-error sink.
void setLogSink(LogSink sink);

// Installs a sink for the lifetime of this object (tests collect messages with it); the
// previous sink comes back afterwards.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink m_previous;
};

}  // namespace qm::model
