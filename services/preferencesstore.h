#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm::services {

// The key-value preferences store of the program: one process-wide instance, opened at start-up,
// that keeps every value in memory once opened, so reads never wait.
//
// Reads give none for an absent key and throw model::TypeError when the key holds a value that
// is not of the type asked for (only a change of the store from outside the program makes one).
// A write updates the in-memory view, then keeps the value; when it cannot be kept the call
// throws model::PreferencesError and the new value stays in the in-memory view for this run.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  virtual bool contains(std::string_view key) const = 0;
  virtual std::optional<std::string> getString(std::string_view key) const = 0;
  virtual std::optional<std::int64_t> getInt(std::string_view key) const = 0;
  virtual std::optional<double> getDouble(std::string_view key) const = 0;
  virtual std::optional<bool> getBool(std::string_view key) const = 0;

  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void setInt(std::string_view key, std::int64_t value) = 0;
  virtual void setDouble(std::string_view key, double value) = 0;
  virtual void setBool(std::string_view key, bool value) = 0;
  // Removing an absent key is not an error.
  virtual void remove(std::string_view key) = 0;

  // Runs `writes`, whose writes may be kept all at once when it has finished (one file write
  // instead of one per key); a failure to keep them throws from here. Stores that keep every
  // write cheaply simply run it.
  virtual void writeTogether(const std::function<void()>& writes) { writes(); }

  // Start-up holds the writes from holdWrites() on in the in-memory view, readable at once, and
  // keeps them all when releaseWrites() is called, so that nothing waits on the disk before the
  // window's first frame. Nothing may count on a write failing its own call while they are held:
  // releaseWrites() throws model::PreferencesError for them. Stores that keep every write cheaply
  // need neither.
  virtual void holdWrites() {}
  virtual void releaseWrites() {}

 protected:
  PreferencesStore() = default;
  PreferencesStore(const PreferencesStore&) = default;
  PreferencesStore& operator=(const PreferencesStore&) = default;
};

}  // namespace qm::services
