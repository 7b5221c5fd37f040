#include "app/qt/qsettingspreferencesstore.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "model/errors.h"

namespace qm::app {

namespace {

constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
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

// Creates every missing folder of the path, owner-only from the start (never widened later).
void makeFolders(const QString& folder) {
  QStringList missing;
  for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path);) {
    missing.prepend(path);
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path) {
      break;
    }
    path = parent;
  }
  const QDir root;
  for (const QString& path : missing) {
    if (!root.mkdir(path, ownerFolder) && !QFileInfo(path).isDir()) {
      throw model::PreferencesError("Could not create the preferences folder " + quoted(path));
    }
  }
}

// The absolute path of the file, created empty and owner-only when absent, so that the settings
// are never readable by others, not even for the moment before the first write.
QString prepareFile(const QString& filePath) {
  const QFileInfo info(filePath);
  const QString path = info.absoluteFilePath();
  makeFolders(info.absolutePath());
  if (!info.exists()) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerFile) &&
        !QFileInfo::exists(path)) {
      throw model::PreferencesError("Could not create the preferences file " + quoted(path));
    }
  }
  return path;
}

class UpdateRequestFilter final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return event->type() == QEvent::UpdateRequest || QObject::eventFilter(watched, event);
  }
};

}  // namespace

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& filePath)
    : m_filePath(prepareFile(filePath)),
      m_settings(std::make_unique<QSettings>(m_filePath, QSettings::IniFormat)) {
  if (m_settings->status() != QSettings::NoError) {
    throw model::PreferencesError("Could not read the preferences file " + quoted(m_filePath));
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
  return m_settings->contains(toQString(key));
}

std::optional<QString> QSettingsPreferencesStore::text(std::string_view key) const {
  const QVariant value = m_settings->value(toQString(key));
  if (!value.isValid()) {
    return std::nullopt;
  }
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
  m_settings->remove(toQString(key));
  flush(key);
}

void QSettingsPreferencesStore::write(std::string_view key, const QString& value) {
  m_settings->setValue(toQString(key), value);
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
  if (m_holdFilter) {
    return;
  }
  m_holdFilter = std::make_unique<UpdateRequestFilter>();
  m_settings->installEventFilter(m_holdFilter.get());
  ++m_groupDepth;
}

void QSettingsPreferencesStore::releaseWrites() {
  if (!m_holdFilter) {
    return;
  }
  m_settings->removeEventFilter(m_holdFilter.get());
  m_holdFilter.reset();
  if (--m_groupDepth == 0) {
    flush("the preferences");
  }
}

void QSettingsPreferencesStore::flush(std::string_view what) {
  if (m_groupDepth > 0) {
    return;
  }
  if (m_failed) {
    replaceFailedSettings();
  }
  m_settings->sync();
  if (m_settings->status() != QSettings::NoError) {
    m_failed = true;
    throw model::PreferencesError("Could not store " + std::string(what) + " in " +
                                  quoted(m_filePath));
  }
}

void QSettingsPreferencesStore::replaceFailedSettings() {
  auto fresh = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
  // The run's view includes the writes that were not kept; the next flush keeps them all.
  const QStringList keys = m_settings->allKeys();
  for (const QString& key : fresh->allKeys()) {
    if (!keys.contains(key)) {
      fresh->remove(key);
    }
  }
  for (const QString& key : keys) {
    fresh->setValue(key, m_settings->value(key));
  }
  m_settings = std::move(fresh);
  m_failed = false;
}

}  // namespace qm::app
