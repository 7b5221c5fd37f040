#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/preferencesstore.h"

namespace qm::app {

// The preferences store over an INI file. The file and any folder made for it are created
// readable by the owner only.
//
// An INI file keeps no types, so every value is written as text (numbers in their shortest exact
// form, booleans as "true" and "false") and a read asks whether the text is of the type wanted:
// the same answer within a run and after a restart. Every write (or group of writes, see
// writeTogether) is flushed to the file before it returns, so a write that cannot be kept fails
// its own call.
class QSettingsPreferencesStore final : public services::PreferencesStore {
 public:
  // Throws model::PreferencesError when the folder or the file cannot be made or read.
  explicit QSettingsPreferencesStore(const QString& filePath);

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
  // Also keeps QSettings from writing the held values on its own at the event loop's next turn.
  void holdWrites() override;
  void releaseWrites() override;

 private:
  std::optional<QString> text(std::string_view key) const;
  void write(std::string_view key, const QString& value);
  void flush(std::string_view what);
  void replaceFailedSettings();

  QString m_filePath;
  // Replaced after a failed write: a QSettings object keeps reporting its first failure.
  std::unique_ptr<QSettings> m_settings;
  bool m_failed = false;
  int m_groupDepth = 0;
  // Swallows the update requests QSettings posts to itself while the writes are held.
  std::unique_ptr<QObject> m_holdFilter;
};

}  // namespace qm::app
