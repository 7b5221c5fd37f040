// quillmor-connect-check DIR...: lists every connect() to a function without a context object
// in the C++ files under the folders, and fails when there is one.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/connectcheck/connectscan.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: quillmor-connect-check DIR...\n";
    return 2;
  }
  int found = 0;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path root(argv[i]);
    if (!std::filesystem::is_directory(root)) {
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
        continue;
      }
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      for (const auto& call : qm::tools::findContextlessConnects(text.str())) {
        ++found;
        std::cerr << entry.path().string() << ":" << call.line
                  << ": connect() to a function without a context object\n";
      }
    }
  }
  std::cout << files << " files scanned, " << found << " connections without context\n";
  return found == 0 ? 0 : 1;
}
