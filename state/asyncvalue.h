#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "model/errors.h"

namespace qm::state {

// The text of a failure as the pages show it (after their own "Error: " prefix): the message of
// a standard exception, else a fixed text.
inline std::string exceptionText(const std::exception_ptr& error) {
  if (!error) {
    return std::string();
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The state of a value that arrives asynchronously (future and stream providers): loading, data
// or error. Loading and error keep the last value that was there before, so a page can go on
// showing it while a refresh runs.
template <class T>
class AsyncValue {
 public:
  enum class Status { loading, data, error };

  // Loading with nothing to show yet.
  AsyncValue() = default;

  static AsyncValue loading() { return AsyncValue(); }
  static AsyncValue data(T value) {
    AsyncValue out;
    out.m_status = Status::data;
    out.m_value = std::move(value);
    return out;
  }
  static AsyncValue error(std::exception_ptr exception) {
    AsyncValue out;
    out.m_status = Status::error;
    if (!exception) {
      exception = std::make_exception_ptr(model::StateError("Unknown error"));
    }
    out.m_errorText = exceptionText(exception);
    out.m_exception = std::move(exception);
    return out;
  }
  template <class E>
  requires std::derived_from<E, std::exception>
  static AsyncValue error(E exception) {
    return error(std::make_exception_ptr(std::move(exception)));
  }

  // This value's loading state: the value (if any) stays as the previous one.
  AsyncValue asLoading() const {
    AsyncValue out;
    out.m_value = m_value;
    return out;
  }
  // An error that keeps this value's value (if any) as the previous one.
  AsyncValue withError(std::exception_ptr exception) const {
    AsyncValue out = error(std::move(exception));
    out.m_value = m_value;
    return out;
  }

  Status status() const { return m_status; }
  bool isLoading() const { return m_status == Status::loading; }
  bool hasData() const { return m_status == Status::data; }
  bool hasError() const { return m_status == Status::error; }

  // The current value, or while loading or in error the previous one, or none.
  bool hasValue() const { return m_value.has_value(); }
  const std::optional<T>& value() const { return m_value; }
  const T* valueOrNull() const { return m_value ? &*m_value : nullptr; }
  // The value; rethrows the error in error state; StateError when there is no value at all.
  const T& requireValue() const {
    if (m_status == Status::error) {
      std::rethrow_exception(m_exception);
    }
    if (!m_value) {
      throw model::StateError("The value is still loading");
    }
    return *m_value;
  }

  const std::string& errorText() const { return m_errorText; }
  const std::exception_ptr& exception() const { return m_exception; }

  // Picks by status: onData(const T&), onError(const std::string& text), onLoading().
  template <class OnData, class OnError, class OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    switch (m_status) {
      case Status::data:
        return onData(*m_value);
      case Status::error:
        return onError(m_errorText);
      case Status::loading:
        break;
    }
    return onLoading();
  }

  // Errors compare by their text: two failures that read the same show the same.
  friend bool operator==(const AsyncValue& a,
                         const AsyncValue& b) requires std::equality_comparable<T> {
    return a.m_status == b.m_status && a.m_value == b.m_value && a.m_errorText == b.m_errorText;
  }

 private:
  Status m_status = Status::loading;
  std::optional<T> m_value;
  std::string m_errorText;
  std::exception_ptr m_exception;
};

}  // namespace qm::state
