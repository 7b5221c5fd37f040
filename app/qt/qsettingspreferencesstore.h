#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/preferencesstore.h"

namespace qm::app {

// The system calls through which the store writes its file: the operating system's by default,
// a failing disk in tests. Both answer as write(2) and fsync(2) do.
struct PreferencesFileCalls {
  std::function<long(int fd, const char* data, std::size_t size)> write;
  std::function<int(int fd)> sync;
};

// The preferences store over an INI file in the format QSettings reads. A missing file reads as
// empty and is made, with any folder it needs, by the first write, not before: a start that only
// reads leaves nothing behind. The file and those folders are readable by the owner only.
//
// An INI file keeps no types, so every value is written as text (numbers in their shortest exact
// form, booleans as "true" and "false") and a read asks whether the text is of the type wanted:
// the same answer within a run and after a restart. Every write (or group of writes, see
// writeTogether) is kept before it returns, so a write that cannot be kept fails its own call.
//
// The file is only ever replaced whole: the new content goes to a temporary file beside it, and
// only when every byte of it is written and on the disk does it take the file's place. A write
// that fails (a full disk) leaves the file as it was and the values in memory; the next write,
// or the store's end, tries to keep them again. A write killed before the rename leaves its
// temporary file ("preferences.ini.XXXXXX"): a later store removes such files when it may first
// write (its first write, or the release of held writes), except those a writer still holds.
class QSettingsPreferencesStore final : public services::PreferencesStore {
 public:
  // Throws model::PreferencesFileError when the file cannot be read, or when it is missing and
  // it or a folder on its way could not be made (asked without making anything), and leaves
  // whatever stands there as it is.
  explicit QSettingsPreferencesStore(const QString& filePath, PreferencesFileCalls calls = {});
  ~QSettingsPreferencesStore() override;
  QSettingsPreferencesStore(const QSettingsPreferencesStore&) = delete;
  QSettingsPreferencesStore& operator=(const QSettingsPreferencesStore&) = delete;

  // "preferences.ini" in the application's configuration folder (the organisation and
  // application names must be set first).
  static QString defaultFilePath();

  const QString& filePath() const { return m_filePath; }

  bool contains(std::string_view key) const override;
  std::optional<std::string> getString(std::string_view key) const override;
  std::optional<std::int64_t> getInt(std::string_view key) const override;
  std::optional<double> getDouble(std::string_view key) const override;
  std::optional<bool> getBool(std::string_view key) const override;

  void setString(std::string_view key, std::string_view value) override;
  void setInt(std::string_view key, std::int64_t value) override;
  void setDouble(std::string_view key, double value) override;
  void setBool(std::string_view key, bool value) override;
  void remove(std::string_view key) override;
  // The writes inside change the file once, at the end.
  void writeTogether(const std::function<void()>& writes) override;
  void holdWrites() override;
  void releaseWrites() override;

 private:
  std::optional<QString> text(std::string_view key) const;
  void write(std::string_view key, const QString& value);
  void flush(std::string_view what);
  QString realFilePath() const;
  void tidyOnce();
  void replaceFile() const;

  QString m_filePath;
  PreferencesFileCalls m_calls;
  // Every value, as read from the file and changed since.
  QMap<QString, QVariant> m_values;
  // Changes not yet in the file: a failed write leaves them for the next one.
  bool m_unsaved = false;
  bool m_held = false;
  int m_groupDepth = 0;
  // Whether the leftovers of interrupted writes were looked for.
  bool m_tidied = false;
};

}  // namespace qm::app
