#pragma once

#include <QByteArray>
#include <QImage>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "model/bilingualerror.h"
#include "model/future.h"

namespace qm::engine {
class HttpTransport;
}
namespace qm::model {
class Scheduler;
}
namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// Why an image could not be taken, in English and Chinese; its message is shown after "Error: ".
class BackgroundImageError : public model::BilingualError {
 public:
  using model::BilingualError::BilingualError;
};

// An image read whole from bytes, with the extension of the format its content has ("png",
// "jpg", "gif", "bmp", "webp"), whatever the address or file name claimed.
struct DecodedImage {
  QImage image;
  std::string extension;
};

// Decodes the bytes; throws BackgroundImageError when they are not a picture of one of those
// formats, or claim more pixels than kMaxImagePixels (a small file can claim a huge picture).
DecodedImage decodeBackgroundImage(const QByteArray& bytes);

// Brings, checks and stores the background images of the appearance settings, in the
// application's cache folder, and deletes only the program's own files there.
class BackgroundImageStore {
 public:
  BackgroundImageStore(std::shared_ptr<engine::HttpTransport> transport,
                       model::Scheduler& scheduler, std::filesystem::path cacheFolder);

  // The bytes at an http or https address: a GET with the connect and total time-outs and the
  // size limit, a 2xx answer only. Fails with BackgroundImageError or what the transport raised.
  model::Future<std::string> fetch(const std::string& address) const;
  // fetch, then the bytes must decode as an image; they are written unchanged to a new
  // background file named by their format. Gives the file's path.
  model::Future<std::string> download(const std::string& address) const;
  // A file the user picked: read (within the size limit), decoded, brought within 1920 by 1080
  // and written as a JPEG of quality 85 to a new background file. Gives its path; throws
  // BackgroundImageError.
  std::string storePicked(const std::filesystem::path& file) const;
  // Deletes the file at the path when it is one of the program's background files.
  void removeOwn(const std::optional<std::string>& path) const;

  const std::filesystem::path& cacheFolder() const { return m_cacheFolder; }

 private:
  std::shared_ptr<engine::HttpTransport> m_transport;
  model::Scheduler& m_scheduler;
  std::filesystem::path m_cacheFolder;
};

// What a failed download or pick says, in the language shown: a server out of reach or too slow
// in the day list's network texts, anything else "Error: " and its message.
std::string backgroundFailureText(const std::exception_ptr& error,
                                  const services::AppLocalizations& texts);

// Whether a background value is a web address rather than a file path.
bool isWebImage(const std::string& value);

}  // namespace qm::pages
