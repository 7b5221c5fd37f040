#pragma once

#include <filesystem>
#include <string_view>

namespace qm::tools {

// The trial driver's account of what it is doing, one line per event, each handed to the
// operating system at once: a process killed with SIGKILL loses nothing it has written, so the
// last line says where the kill landed.
class EventLog {
 public:
  explicit EventLog(const std::filesystem::path& file);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void write(std::string_view line);

 private:
  int m_fd = -1;
};

}  // namespace qm::tools
