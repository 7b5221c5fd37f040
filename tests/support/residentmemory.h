#pragma once

#include <fstream>
#include <string>

namespace qm::test {

// The anonymous memory of this process that is resident, in kilobytes; -1 where the system does
// not tell.
inline long residentAnonymousKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) {
      return std::stol(line.substr(8));
    }
  }
  return -1;
}

}  // namespace qm::test
