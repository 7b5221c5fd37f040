#include "tools/killtrials/eventlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace qm::tools {

EventLog::EventLog(const std::filesystem::path& file)
    : m_fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
  if (m_fd < 0) {
    throw std::runtime_error("cannot write the event log " + file.string());
  }
}

EventLog::~EventLog() {
  ::close(m_fd);
}

void EventLog::write(std::string_view line) {
  // One write call per line, so a line is never split by the kill.
  const std::string text = std::string(line) + "\n";
  if (::write(m_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write the event log");
  }
}

}  // namespace qm::tools
