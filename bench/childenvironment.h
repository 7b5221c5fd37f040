#pragma once

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace qm::bench {

// The environment of this process with the given variables replaced.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> out;
  for (char** at = environ; *at != nullptr; ++at) {
    const std::string entry = *at;
    bool replaced = false;
    for (const std::string& o : overrides) {
      if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) {
        replaced = true;
      }
    }
    if (!replaced) {
      out.push_back(entry);
    }
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

// A program started by a benchmark: on the offscreen platform, with its home, configuration,
// data, cache and runtime folder in the given folder (a Quillmor the user runs meanwhile would
// otherwise take the start over), and the extra variables given.
inline std::vector<std::string> childEnvironment(const std::filesystem::path& home,
                                                 std::vector<std::string> extra = {}) {
  std::vector<std::string> overrides = {"QT_QPA_PLATFORM=offscreen",
                                        "HOME=" + home.string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "XDG_RUNTIME_DIR=" + (home / "run").string()};
  overrides.insert(overrides.end(), extra.begin(), extra.end());
  return environmentWith(overrides);
}

}  // namespace qm::bench
