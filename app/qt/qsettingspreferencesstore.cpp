#include "app/qt/qsettingspreferencesstore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/qt/inifilecontent.h"
#include "model/errors.h"
#include "model/logger.h"

namespace qm::app {

namespace {

constexpr QFileDevice::Permissions ownerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string quoted(const QString& path) {
  return "\"" + path.toStdString() + "\"";
}

[[noreturn]] void wrongType(std::string_view key, const char* typeName) {
  throw model::TypeError(std::string(key) + " does not hold " + typeName);
}

[[noreturn]] void refuse(model::PreferencesFileProblem problem, const QString& file,
                         const std::string& detail, const std::string& message) {
  throw model::PreferencesFileError(problem, QDir::toNativeSeparators(file).toStdString(), detail,
                                    message + " (" + detail + ")");
}

// The folders of the path that do not exist yet, the outermost first.
QStringList missingFolders(const QString& folder) {
  QStringList missing;
  for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path);) {
    missing.prepend(path);
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path) {
      break;
    }
    path = parent;
  }
  return missing;
}

// Creates every missing folder of the path, owner-only from the start (never widened later).
void makeFolders(const QString& folder, const QString& file) {
  const QDir root;
  for (const QString& path : missingFolders(folder)) {
    if (!root.mkdir(path, ownerFolder) && !QFileInfo(path).isDir()) {
      const QFileInfo blocker(QFileInfo(path).absolutePath());
      const std::string detail = blocker.exists() && !blocker.isDir()
                                     ? quoted(blocker.filePath()) + " is not a folder"
                                     : quoted(path) + " cannot be made";
      refuse(model::PreferencesFileProblem::cannotCreate, file, detail,
             "Could not create the preferences folder " + quoted(path));
    }
  }
}

// Whether the folders of the path could be made, asked without making any: the nearest one that
// exists must be a folder the program may write in. Throws as makeFolders would.
void checkFoldersCanBeMade(const QString& folder, const QString& file) {
  const QStringList missing = missingFolders(folder);
  const QString path =
      missing.isEmpty() ? QDir::cleanPath(folder) : QFileInfo(missing.front()).absolutePath();
  const QFileInfo nearest(path);
  if (!nearest.isDir()) {
    refuse(model::PreferencesFileProblem::cannotCreate, file,
           quoted(nearest.filePath()) + " is not a folder",
           "Could not create the preferences folder " + quoted(folder));
  }
  if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0) {
    refuse(model::PreferencesFileProblem::cannotCreate, file,
           quoted(path) + " cannot be written in",
           "Could not create the preferences file " + quoted(file));
  }
}

// The absolute path of the file, checked as far as can be without making anything: a missing
// file is made by the first write (owner-only from the start, see replaceFile), so that a start
// that only reads leaves nothing behind. A file that is there must be a file and readable.
QString checkFile(const QString& filePath) {
  const QFileInfo info(filePath);
  const QString path = info.absoluteFilePath();
  if (info.isSymLink() && !info.exists()) {
    // A link to nowhere: the write would replace the link the user made.
    refuse(model::PreferencesFileProblem::cannotCreate, path, "a link to a missing file",
           "Could not create the preferences file " + quoted(path));
  }
  if (!info.exists()) {
    checkFoldersCanBeMade(info.absolutePath(), path);
    return path;
  }
  if (!info.isFile()) {
    refuse(model::PreferencesFileProblem::notAFile, path,
           info.isDir() ? "a folder" : "not a regular file",
           "The preferences file " + quoted(path) + " is not a file");
  }
  // Asked of the system itself: QSettings reads an unreadable file as an empty one.
  QFile readable(path);
  if (!readable.open(QIODevice::ReadOnly)) {
    refuse(model::PreferencesFileProblem::unreadable, path, readable.errorString().toStdString(),
           "Could not read the preferences file " + quoted(path));
  }
  return path;
}

// The six characters mkostemp puts in place of "XXXXXX": letters and digits.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

bool isTemporaryOf(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + kTemporarySuffix.size() || !name.starts_with(target) ||
      name[target.size()] != '.') {
    return false;
  }
  for (const char c : name.substr(target.size() + 1)) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) {
      return false;
    }
  }
  return true;
}

// The new content's file beside the target, owner-only (mkostemp), and locked for as long as it
// bears its name: another process's removeLeftovers takes only files nobody holds. Closed and
// removed at the end unless it took the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string name = target + std::string(kTemporarySuffix);
      const int fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "no temporary file");
      }
      // Not waited for: the UI thread never blocks on another process. A file system without
      // locks gives none, and nothing better can be done there.
      int locked = ::flock(fd, LOCK_EX | LOCK_NB);
      while (locked != 0 && errno == EINTR) {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
      }
      struct stat status {};
      const bool taken = (locked != 0 && errno == EWOULDBLOCK) ||
                         (::fstat(fd, &status) == 0 && status.st_nlink == 0);
      if (taken) {
        // Another start's tidying came between the making and the lock: a name of its own.
        ::unlink(name.c_str());
        ::close(fd);
        continue;
      }
      // The lock stays with this second descriptor until the file is gone or renamed: the first
      // is closed before the rename, so that a failing disk can say so.
      m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      m_path = std::move(name);
      m_fd = fd;
      return;
    }
    throw std::system_error(EAGAIN, std::generic_category(), "no temporary file");
  }
  ~TemporaryFile() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    // Removed while still locked, so that no tidying finds it unheld under its name.
    if (!m_path.empty()) {
      ::unlink(m_path.c_str());
    }
    if (m_lock >= 0) {
      ::close(m_lock);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  // The close that reports: a failing disk may say so only here.
  int close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }
  void keep() { m_path.clear(); }

 private:
  std::string m_path;
  int m_fd = -1;
  int m_lock = -1;
};

// Removes from the target's folder the temporary files that writes killed before their rename
// left there: regular files of this user, named as TemporaryFile names them, that no writer
// holds. Nothing else is touched: no link (nor what it points to), no folder, no other name, no
// other folder. Returns how many went.
int removeLeftovers(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(target)
                                    : std::string_view(target).substr(slash + 1);
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    return 0;
  }
  DIR* entries = ::fdopendir(folderFd);
  if (entries == nullptr) {
    ::close(folderFd);
    return 0;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(entries)) {
    if (isTemporaryOf(entry->d_name, name)) {
      candidates.emplace_back(entry->d_name);
    }
  }
  const int at = ::dirfd(entries);
  int removed = 0;
  for (const std::string& candidate : candidates) {
    // Looked at before it is opened: only a regular file is ever opened (a device might answer
    // an opening).
    struct stat named {};
    if (::fstatat(at, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd =
        ::openat(at, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    // A writer that is at work holds its file; the name must still be the file that was locked.
    struct stat held {};
    struct stat still {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(at, candidate.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == still.st_dev && held.st_ino == still.st_ino && S_ISREG(still.st_mode) &&
        ::unlinkat(at, candidate.c_str(), 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(entries);
  return removed;
}

PreferencesFileCalls withSystemCalls(PreferencesFileCalls calls) {
  if (!calls.write) {
    calls.write = [](int fd, const char* data, std::size_t size) {
      return static_cast<long>(::write(fd, data, size));
    };
  }
  if (!calls.sync) {
    calls.sync = [](int fd) { return ::fsync(fd); };
  }
  return calls;
}

}  // namespace

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& filePath,
                                                     PreferencesFileCalls calls)
    : m_filePath(checkFile(filePath)), m_calls(withSystemCalls(std::move(calls))) {
  if (!QFileInfo::exists(m_filePath)) {
    // Nothing stored yet: every key reads as absent.
    return;
  }
  // QSettings only reads the file: it is dropped before anything is changed, so it never
  // writes it.
  const QSettings settings(m_filePath, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    refuse(model::PreferencesFileProblem::unreadable, m_filePath,
           settings.status() == QSettings::FormatError ? "not in the INI format" : "access refused",
           "Could not read the preferences file " + quoted(m_filePath));
  }
  for (const QString& key : settings.allKeys()) {
    m_values.insert(key, settings.value(key));
  }
}

QSettingsPreferencesStore::~QSettingsPreferencesStore() {
  if (!m_unsaved) {
    return;
  }
  // The last chance for the values a failed write left in memory.
  m_groupDepth = 0;
  try {
    flush("the preferences");
  } catch (const std::exception& e) {
    model::logWarning(std::string("The preferences could not be stored at the end: ") + e.what());
  }
}

QString QSettingsPreferencesStore::defaultFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) {
    throw model::PreferencesError("The system gives no folder for the application's configuration");
  }
  return folder + QStringLiteral("/preferences.ini");
}

bool QSettingsPreferencesStore::contains(std::string_view key) const {
  return m_values.contains(toQString(key));
}

std::optional<QString> QSettingsPreferencesStore::text(std::string_view key) const {
  const auto found = m_values.constFind(toQString(key));
  if (found == m_values.constEnd() || !found->isValid()) {
    return std::nullopt;
  }
  const QVariant& value = *found;
  // Everything this store writes reads back as text; a list (an unquoted comma typed into the
  // file) or another typed value only comes from outside.
  if (value.typeId() != QMetaType::QString) {
    wrongType(key, "a single text");
  }
  return value.toString();
}

std::optional<std::string> QSettingsPreferencesStore::getString(std::string_view key) const {
  const auto value = text(key);
  return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

std::optional<std::int64_t> QSettingsPreferencesStore::getInt(std::string_view key) const {
  const auto value = text(key);
  if (!value) {
    return std::nullopt;
  }
  bool ok = false;
  const qlonglong number = value->toLongLong(&ok, 10);
  if (!ok) {
    wrongType(key, "an int");
  }
  return std::int64_t{number};
}

std::optional<double> QSettingsPreferencesStore::getDouble(std::string_view key) const {
  const auto value = text(key);
  if (!value) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = value->toDouble(&ok);
  if (!ok) {
    wrongType(key, "a double");
  }
  return number;
}

std::optional<bool> QSettingsPreferencesStore::getBool(std::string_view key) const {
  const auto value = text(key);
  if (!value) {
    return std::nullopt;
  }
  if (*value == QLatin1String("true")) {
    return true;
  }
  if (*value == QLatin1String("false")) {
    return false;
  }
  wrongType(key, "a bool");
}

void QSettingsPreferencesStore::setString(std::string_view key, std::string_view value) {
  write(key, toQString(value));
}

void QSettingsPreferencesStore::setInt(std::string_view key, std::int64_t value) {
  write(key, QString::number(qlonglong{value}));
}

void QSettingsPreferencesStore::setDouble(std::string_view key, double value) {
  write(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void QSettingsPreferencesStore::setBool(std::string_view key, bool value) {
  write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QSettingsPreferencesStore::remove(std::string_view key) {
  if (m_values.remove(toQString(key)) > 0) {
    m_unsaved = true;
  }
  flush(key);
}

void QSettingsPreferencesStore::write(std::string_view key, const QString& value) {
  m_values.insert(toQString(key), value);
  m_unsaved = true;
  flush(key);
}

void QSettingsPreferencesStore::writeTogether(const std::function<void()>& writes) {
  ++m_groupDepth;
  try {
    writes();
  } catch (...) {
    if (--m_groupDepth == 0) {
      try {
        flush("the preferences");
      } catch (const model::PreferencesError&) {
        // The first failure is the one to report; the next write tries to keep these again.
      }
    }
    throw;
  }
  if (--m_groupDepth == 0) {
    flush("the preferences");
  }
}

void QSettingsPreferencesStore::holdWrites() {
  if (m_held) {
    return;
  }
  m_held = true;
  ++m_groupDepth;
}

void QSettingsPreferencesStore::releaseWrites() {
  if (!m_held) {
    return;
  }
  m_held = false;
  if (--m_groupDepth == 0) {
    flush("the preferences");
  }
}

void QSettingsPreferencesStore::flush(std::string_view what) {
  if (m_groupDepth > 0) {
    return;
  }
  tidyOnce();
  if (!m_unsaved) {
    return;
  }
  // A folder that cannot be made now is a failed write like any other, not a file that cannot
  // be opened.
  const auto failed = [&](const std::exception& e) {
    return model::PreferencesError("Could not store " + std::string(what) + " in " +
                                   quoted(m_filePath) + ": " + e.what());
  };
  try {
    replaceFile();
  } catch (const std::system_error& e) {
    throw failed(e);
  } catch (const model::PreferencesFileError& e) {
    throw failed(e);
  }
  m_unsaved = false;
}

QString QSettingsPreferencesStore::realFilePath() const {
  // A linked file (kept with the user's other configuration) is replaced where it really is.
  const QFileInfo info(m_filePath);
  return info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath()
                                                                 : m_filePath;
}

void QSettingsPreferencesStore::tidyOnce() {
  if (m_tidied) {
    return;
  }
  m_tidied = true;
  // Once, when the store may first write (its start's writes are held until the first frame):
  // the folder is read and the leftovers go at no cost to the start, and a start that never gets
  // that far changes nothing on the disk.
  const int removed = removeLeftovers(QFile::encodeName(realFilePath()).toStdString());
  if (removed > 0) {
    model::logInfo("Removed " + std::to_string(removed) +
                   " temporary preferences file(s) that an interrupted write left behind");
  }
}

void QSettingsPreferencesStore::replaceFile() const {
  const QByteArray content = iniFileContent(m_values);
  const QString real = realFilePath();
  // The first write of a first start makes the folders, owner-only.
  makeFolders(QFileInfo(real).absolutePath(), m_filePath);
  const std::string target = QFile::encodeName(real).toStdString();
  // Beside the file, so that the rename stays on its file system; created owner-only.
  TemporaryFile temporary(target);
  const char* data = content.constData();
  auto left = static_cast<std::size_t>(content.size());
  while (left > 0) {
    const long written = m_calls.write(temporary.fd(), data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw std::system_error(written < 0 ? errno : ENOSPC, std::generic_category(),
                              "the new content was not written");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (m_calls.sync(temporary.fd()) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "the new content did not reach the disk");
  }
  if (temporary.close() != 0) {
    throw std::system_error(errno, std::generic_category(), "the new content was not kept");
  }
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    throw std::system_error(errno, std::generic_category(), "the file could not be replaced");
  }
  temporary.keep();
  // The rename itself reaches the disk with the folder; the file is already whole either way.
  const int folder = ::open(QFile::encodeName(QFileInfo(real).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace qm::app
