#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::services {

// One entry of a file type list: "JSON files" with the patterns {"*.json"}.
struct FileTypeFilter {
  std::string label;
  std::vector<std::string> patterns;
  friend bool operator==(const FileTypeFilter&, const FileTypeFilter&) = default;
};

struct FilePickRequest {
  std::string title;
  std::vector<FileTypeFilter> filters;
  // The folder to start in, or the suggested file for a save; none for the platform's choice.
  std::optional<std::filesystem::path> start;
  friend bool operator==(const FilePickRequest&, const FilePickRequest&) = default;
};

// Asks the user for a file. The answer arrives later in the callback, on the UI thread: the
// chosen path, or none when the user cancelled. The call itself returns at once and never runs a
// nested event loop.
class FilePicker {
 public:
  using Answer = std::function<void(std::optional<std::filesystem::path>)>;

  virtual ~FilePicker() = default;

  // An existing file to read.
  virtual void pickFileToOpen(const FilePickRequest& request, Answer answer) = 0;
  // A file to write, which may not exist yet.
  virtual void pickFileToSave(const FilePickRequest& request, Answer answer) = 0;
};

}  // namespace qm::services
