// quillmor-folder-check ROOT: lists every include of the C++ files under the source root that
// breaks a folder rule (the core free of Qt and of what stands on it, the pages free of the
// data layer, the pages and the app free of the inference service, every folder on its floor),
// and fails when there is one.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/foldercheck/folderscan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillmor-folder-check ROOT\n";
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  if (!std::filesystem::is_directory(root)) {
    std::cerr << "quillmor-folder-check: " << root.string() << " is not a folder\n";
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto name = it->path().filename().string();
    // Build trees and hidden folders hold no sources of the project's own.
    if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    const auto extension = it->path().extension();
    if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  int found = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto relative = path.lexically_relative(root).generic_string();
    for (const auto& violation : qm::tools::checkSource(relative, text.str())) {
      ++found;
      std::cerr << qm::tools::describe(relative, violation) << "\n";
    }
  }
  std::cout << files.size() << " files scanned, " << found << " includes break a folder rule\n";
  return found == 0 ? 0 : 1;
}
