/*
 * Sends each message to one process-wide sink, or to standard error while that sink is empty.
 * Logging and replacing the sink take the same mutex, so no other thread can swap the sink during
 * a call. Nested ScopedLogSink objects must end in reverse order of creation, since each puts back
 * what it found.
 */
#include "model/logger.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace qm::model {
namespace {

// Built on first use, so logging during static initialization finds a constructed sink. Hold
// sinkMutex while using the reference.
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

// Work off the window's thread logs too. Recursive: a sink may log.
std::recursive_mutex& sinkMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void writeToStderr(LogLevel level, std::string_view message) {
  const std::string_view name = logLevelName(level);
  // A string_view need not end in a null byte, so its length goes along as the precision.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "unknown";
}

void log(LogLevel level, std::string_view message) {
  const std::lock_guard lock(sinkMutex());
  const LogSink& sink = currentSink();
  if (sink) {
    sink(level, message);
  } else {
    writeToStderr(level, message);
  }
}

void setLogSink(LogSink sink) {
  const std::lock_guard lock(sinkMutex());
  currentSink() = std::move(sink);
}

ScopedLogSink::ScopedLogSink(LogSink sink) {
  const std::lock_guard lock(sinkMutex());
  m_previous = std::move(currentSink());
  currentSink() = std::move(sink);
}

ScopedLogSink::~ScopedLogSink() {
  const std::lock_guard lock(sinkMutex());
  currentSink() = std::move(m_previous);
}

}  // namespace qm::model
