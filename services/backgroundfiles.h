#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm::services {

// The background images of the appearance settings are files of the program: each picked or
// downloaded image is written into the application's cache folder as "background_" + the time in
// milliseconds since the epoch + "." + its extension, and the setting holds that path. Only such
// files are ever deleted again: the setting's value may come from elsewhere (an edited preferences
// file), and deleting whatever path it names could remove any file of the user's.

// "background_1765000000000.png"
std::string backgroundFileName(std::int64_t epochMillis, std::string_view extension);

// Whether a file name has that form: digits after "background_", then "." and an extension of 1
// to 8 lower-case letters or digits.
bool isBackgroundFileName(std::string_view name);

// Whether the path names such a file directly inside the cache folder (compared once "..", "."
// and the folders' links are resolved), and it is a plain file or a link, not a folder.
bool isOwnBackgroundFile(const std::filesystem::path& path,
                         const std::filesystem::path& cacheFolder);

// Deletes the file when it is one of the program's background files; anything else, an empty
// path and every failure leave things as they are. Whether a file was deleted.
bool deleteOwnBackgroundFile(const std::string& path, const std::filesystem::path& cacheFolder);

// Writes the bytes to a new background file in the cache folder (made when missing): first to a
// temporary file beside it, then renamed, so the named file is whole or absent. A name already
// taken moves on by a millisecond; nothing is overwritten. The path, or none on any failure.
std::optional<std::filesystem::path> writeBackgroundFile(const std::filesystem::path& cacheFolder,
                                                         std::string_view bytes,
                                                         std::string_view extension,
                                                         std::int64_t epochMillis);

}  // namespace qm::services
