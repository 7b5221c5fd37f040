#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/errors.h"
#include "services/preferencesstore.h"

namespace qm::test {

// An in-memory preferences store that keeps each value with its type, as a real store does, and
// can be told to fail its writes.
class MemoryPreferences final : public services::PreferencesStore {
 public:
  using Value = std::variant<std::string, std::int64_t, double, bool>;

  bool contains(std::string_view key) const override {
    return m_values.find(key) != m_values.end();
  }
  std::optional<std::string> getString(std::string_view key) const override {
    return get<std::string>(key, "a text");
  }
  std::optional<std::int64_t> getInt(std::string_view key) const override {
    return get<std::int64_t>(key, "an int");
  }
  std::optional<double> getDouble(std::string_view key) const override {
    return get<double>(key, "a double");
  }
  std::optional<bool> getBool(std::string_view key) const override {
    return get<bool>(key, "a bool");
  }

  void setString(std::string_view key, std::string_view value) override {
    write(key, std::string(value));
  }
  void setInt(std::string_view key, std::int64_t value) override { write(key, value); }
  void setDouble(std::string_view key, double value) override { write(key, value); }
  void setBool(std::string_view key, bool value) override { write(key, value); }
  void remove(std::string_view key) override {
    ++m_writes;
    if (m_onWrite) {
      m_onWrite(key);
    }
    if (const auto it = m_values.find(key); it != m_values.end()) {
      m_values.erase(it);
    }
    failIfAsked(key);
  }

  void holdWrites() override { ++m_holds; }
  void releaseWrites() override { ++m_releases; }
  // Whether holdWrites() was called and not yet answered by releaseWrites().
  bool holdingWrites() const { return m_holds > m_releases; }
  int releaseCount() const { return m_releases; }

  // While failing, writes still change the in-memory view (as a real store's cache does) and then
  // throw PreferencesError.
  void setFailing(bool failing) { m_failing = failing; }
  // Called before each write changes anything.
  void onWrite(std::function<void(std::string_view key)> callback) {
    m_onWrite = std::move(callback);
  }

  const std::map<std::string, Value, std::less<>>& values() const { return m_values; }
  std::optional<Value> value(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::nullopt : std::optional<Value>(it->second);
  }
  // Writes and removals so far, failed ones included.
  int writeCount() const { return m_writes; }

 private:
  template <class T>
  std::optional<T> get(std::string_view key, const char* typeName) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
      return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&it->second)) {
      return *value;
    }
    throw model::TypeError(std::string(key) + " does not hold " + typeName);
  }

  void write(std::string_view key, Value value) {
    ++m_writes;
    if (m_onWrite) {
      m_onWrite(key);
    }
    m_values.insert_or_assign(std::string(key), std::move(value));
    failIfAsked(key);
  }

  void failIfAsked(std::string_view key) const {
    if (m_failing) {
      throw model::PreferencesError("Could not store " + std::string(key));
    }
  }

  std::map<std::string, Value, std::less<>> m_values;
  std::function<void(std::string_view)> m_onWrite;
  bool m_failing = false;
  int m_writes = 0;
  int m_holds = 0;
  int m_releases = 0;
};

}  // namespace qm::test
