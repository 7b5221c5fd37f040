/*
 * Names, recognises, writes and deletes the background image files. Writer and recogniser share
 * the prefix and the extension rule, so a file written with a non-negative time passes the name
 * check that deletion depends on. Deletion requires the right name, the right folder and the right
 * file type, in that order.
 */
#include "services/backgroundfiles.h"

#include <fstream>
#include <system_error>

#include "model/logger.h"

namespace qm::services {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "background_";
constexpr std::size_t kMaxExtension = 8;
// Tries for a free name before giving up: more would mean a folder full of our own files.
constexpr int kNameTries = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Letting through only lower-case letters and digits also keeps dots and path separators out of
// the names the writer builds.
bool isExtension(std::string_view text) {
  if (text.empty() || text.size() > kMaxExtension) {
    return false;
  }
  for (const char c : text) {
    if (!isDigit(c) && !(c >= 'a' && c <= 'z')) {
      return false;
    }
  }
  return true;
}

std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code error;
  // Parts at the end of the path that do not exist are accepted, so a cache folder not yet made
  // can still be compared.
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) {
    return std::nullopt;
  }
  return result;
}

}  // namespace

std::string backgroundFileName(std::int64_t epochMillis, std::string_view extension) {
  return std::string(kPrefix) + std::to_string(epochMillis) + "." + std::string(extension);
}

bool isBackgroundFileName(std::string_view name) {
  if (!name.starts_with(kPrefix)) {
    return false;
  }
  name.remove_prefix(kPrefix.size());
  // Splits at the first dot: "background_12.tar.gz" leaves "tar.gz", which fails as an extension
  // because of its second dot.
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) {
    return false;
  }
  for (std::size_t i = 0; i < dot; ++i) {
    if (!isDigit(name[i])) {
      return false;
    }
  }
  return isExtension(name.substr(dot + 1));
}

bool isOwnBackgroundFile(const fs::path& path, const fs::path& cacheFolder) {
  if (path.empty() || cacheFolder.empty() || !isBackgroundFileName(path.filename().string())) {
    return false;
  }
  // Only the parent is resolved. A link in the cache folder is judged by where it lies, not by its
  // target, and removing it removes the link itself.
  const std::optional<fs::path> folder = resolved(path.parent_path());
  const std::optional<fs::path> cache = resolved(cacheFolder);
  if (!folder || !cache || *folder != *cache) {
    return false;
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !error && (fs::is_regular_file(status) || fs::is_symlink(status));
}

bool deleteOwnBackgroundFile(const std::string& path, const fs::path& cacheFolder) {
  if (path.empty()) {
    return false;
  }
  if (!isOwnBackgroundFile(fs::path(path), cacheFolder)) {
    model::logWarning("Not deleting a background image outside the program's own files: " + path);
    return false;
  }
  std::error_code error;
  // A file that is already gone gives false without an error, so nothing is logged.
  const bool removed = fs::remove(fs::path(path), error);
  if (error) {
    model::logWarning("The old background image could not be deleted: " + error.message());
    return false;
  }
  return removed;
}

std::optional<fs::path> writeBackgroundFile(const fs::path& cacheFolder, std::string_view bytes,
                                            std::string_view extension, std::int64_t epochMillis) {
  if (cacheFolder.empty() || !isExtension(extension)) {
    return std::nullopt;
  }
  std::error_code error;
  fs::create_directories(cacheFolder, error);
  if (error) {
    model::logWarning("The cache folder could not be made: " + error.message());
    return std::nullopt;
  }
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    // With a time of 1000 and the names for 1000 and 1001 taken, the third try uses 1002.
    const fs::path target = cacheFolder / backgroundFileName(epochMillis + attempt, extension);
    // The status does not follow links, so a link whose target is missing still counts as a taken
    // name.
    if (fs::exists(fs::symlink_status(target, error))) {
      continue;
    }
    const fs::path temporary = fs::path(target.string() + ".part");
    {
      // The inner scope closes the stream before the rename. The flush comes before the test so
      // that errors in buffered data are noticed.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
      if (!out) {
        out.close();
        fs::remove(temporary, error);
        return std::nullopt;
      }
    }
    fs::rename(temporary, target, error);
    if (error) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return std::nullopt;
    }
    return target;
  }
  return std::nullopt;
}

}  // namespace qm::services
