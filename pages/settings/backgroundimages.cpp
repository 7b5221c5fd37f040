/*
 * Turns downloaded bytes or a picked file into background files in one cache folder, and puts
 * failures into words for the user. Both ways in pass through decodeBackgroundImage, which judges
 * the content before anything is written. A download is then stored with its bytes unchanged,
 * while a picked file is shrunk if needed and encoded again as a JPEG. Both end in writeImageFile,
 * whose path is the result. The network way reports failure through its future, the picked way by
 * throwing, and backgroundFailureText takes either as an exception_ptr.
 */
#include "pages/settings/backgroundimages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <array>
#include <string_view>
#include <utility>

#include "engine/daytaskrows.h"
#include "engine/httptransport.h"
#include "model/clock.h"
#include "model/serveraddress.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/settings/settingsmetrics.h"
#include "services/backgroundfiles.h"

namespace qm::pages {
namespace {

// The formats a background may have, by the reader's name, with the extension stored.
struct Format {
  std::string_view reader;
  std::string_view extension;
};
constexpr std::array<Format, 6> kFormats{{{"jpeg", "jpg"},
                                          {"jpg", "jpg"},
                                          {"png", "png"},
                                          {"gif", "gif"},
                                          {"bmp", "bmp"},
                                          {"webp", "webp"}}};

// Gives nullopt both for an empty name, which the reader returns when it recognises nothing, and
// for a format Qt can read but the table lacks. "JPEG" is lowered to "jpeg" and gives "jpg".
std::optional<std::string> extensionOf(const QByteArray& readerFormat) {
  const std::string name = readerFormat.toLower().toStdString();
  for (const Format& format : kFormats) {
    if (format.reader == name) {
      return std::string(format.extension);
    }
  }
  return std::nullopt;
}

std::string writeImageFile(const std::filesystem::path& folder, const QByteArray& bytes,
                           const std::string& extension) {
  // The length is passed along with the pointer because image data holds zero bytes, at which a
  // plain C string would end.
  const auto path = services::writeBackgroundFile(
      folder, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
      extension, model::nowMillis());
  if (!path) {
    throw BackgroundImageError("The image could not be stored", "图片无法保存");
  }
  return path->string();
}

}  // namespace

// An exception_ptr tells its type only when rethrown, so it is thrown and caught here. A transport
// error of a kind other than "other" returns from inside the handler. The rest, a null error
// included, leaves the try block and reaches failureText with the pointer as it came.
std::string backgroundFailureText(const std::exception_ptr& error,
                                  const services::AppLocalizations& texts) {
  try {
    if (error) {
      std::rethrow_exception(error);
    }
  } catch (const engine::HttpTransportError& e) {
    if (e.kind() != engine::HttpTransportError::Kind::other) {
      return engine::dayListErrorText(error, texts);
    }
  } catch (...) {
  }
  return failureText(texts, error);
}

bool isWebImage(const std::string& value) {
  return value.starts_with("http");
}

DecodedImage decodeBackgroundImage(const QByteArray& bytes) {
  QByteArray data = bytes;
  // The reader draws on the buffer and the buffer on data, without copies of their own, so all
  // three have to live until read() is done.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // By content only: a name or a server's word for the type proves nothing.
  reader.setDecideFormatFromContent(true);
  const std::optional<std::string> extension = extensionOf(reader.format());
  if (!extension) {
    throw BackgroundImageError("The file is not an image", "该文件不是图片");
  }
  const QSize size = reader.size();
  // The header's size is checked before read() allocates the pixels. One factor is widened first
  // because the product can pass the range of int: 50000 by 50000 is 2,500,000,000, above
  // 2,147,483,647.
  if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > kMaxImagePixels) {
    throw BackgroundImageError("The image is too large", "图片过大");
  }
  QImage image = reader.read();
  // A known format does not mean a whole picture: a file cut short or damaged after its header can
  // get this far and fail only in read().
  if (image.isNull()) {
    throw BackgroundImageError("The file is not an image", "该文件不是图片");
  }
  return DecodedImage{std::move(image), *extension};
}

BackgroundImageStore::BackgroundImageStore(std::shared_ptr<engine::HttpTransport> transport,
                                           model::Scheduler& scheduler,
                                           std::filesystem::path cacheFolder)
    : m_transport(std::move(transport)),
      m_scheduler(scheduler),
      m_cacheFolder(std::move(cacheFolder)) {}

model::Future<std::string> BackgroundImageStore::fetch(const std::string& address) const {
  const model::ServerAddressCheck check = model::checkServerAddress(address);
  // A refused address and a missing transport come back as failed futures rather than as throws,
  // so a caller handles them where it handles a failed request. A built-in address is refused too,
  // though the check accepts it.
  if (!check.accepted || check.builtin) {
    return model::Future<std::string>::failed(
        m_scheduler, std::make_exception_ptr(
                         BackgroundImageError("The image address is not valid", "图片地址无效")));
  }
  if (!m_transport) {
    return model::Future<std::string>::failed(
        m_scheduler,
        std::make_exception_ptr(BackgroundImageError("No network is available", "没有可用的网络")));
  }
  engine::HttpRequest request;
  request.method = "GET";
  request.url = address;
  request.connectTimeoutMs = kImageConnectTimeoutMs;
  request.totalTimeoutMs = kImageTotalTimeoutMs;
  request.maxAnswerBytes = kMaxImageBytes;
  return m_transport->send(request).then([](const engine::HttpResponse& response) {
    if (response.status < 200 || response.status > 299) {
      const std::string status = std::to_string(response.status);
      throw BackgroundImageError("The image could not be downloaded (status " + status + ")",
                                 "图片无法下载（状态 " + status + "）");
    }
    return response.body;
  });
}

model::Future<std::string> BackgroundImageStore::download(const std::string& address) const {
  // By value: the store may be gone (its page closed) when the answer comes.
  return fetch(address).then([folder = m_cacheFolder](const std::string& body) {
    const QByteArray bytes = QByteArray::fromStdString(body);
    // Decoding serves as the check and supplies the extension. The pixels are then dropped, and
    // the bytes are stored as they arrived.
    const DecodedImage decoded = decodeBackgroundImage(bytes);
    return writeImageFile(folder, bytes, decoded.extension);
  });
}

std::string BackgroundImageStore::storePicked(const std::filesystem::path& file) const {
  QFile in(qs(file.string()));
  if (!in.open(QIODevice::ReadOnly)) {
    throw BackgroundImageError("The image could not be read", "图片无法读取");
  }
  // Compared before readAll, so that a file over the limit is not loaded into memory.
  if (in.size() > static_cast<qint64>(kMaxImageBytes)) {
    throw BackgroundImageError("The image is too large", "图片过大");
  }
  const DecodedImage decoded = decodeBackgroundImage(in.readAll());
  QImage image = decoded.image;
  // The test keeps small pictures as they are, since scaled() would also enlarge them. With the
  // aspect ratio kept, 4000 by 3000 becomes 1440 by 1080: the height needs the factor 0.36, the
  // width only 0.48, and the smaller one wins.
  if (image.width() > kPickedMaxWidth || image.height() > kPickedMaxHeight) {
    image = image.scaled(kPickedMaxWidth, kPickedMaxHeight, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
  }
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kPickedQuality);
  // A JPEG has no transparency: transparent parts turn white, not black.
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Assigning a QImage that still has an active painter makes a deep copy. Ending the painter
    // first lets image share the finished pixels.
    painter.end();
    image = flat;
  }
  if (!writer.write(image)) {
    throw BackgroundImageError("The image could not be stored", "图片无法保存");
  }
  return writeImageFile(m_cacheFolder, encoded, "jpg");
}

void BackgroundImageStore::removeOwn(const std::optional<std::string>& path) const {
  // No path, an empty one and a web address name no file on disk, so they end here. For the rest
  // the cache folder goes along with the path, as the place where the program's own files lie.
  if (path && !path->empty() && !isWebImage(*path)) {
    services::deleteOwnBackgroundFile(*path, m_cacheFolder);
  }
}

}  // namespace qm::pages
