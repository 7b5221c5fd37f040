#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "model/logger.h"
#include "model/stream.h"

namespace qm::model {

namespace detail {
// Hands a failure to the listener, or logs it when the listener takes no errors.
inline void reportMapFailure(const std::function<void(std::exception_ptr)>& onError,
                             std::exception_ptr failure, std::string_view what) {
  if (onError) {
    onError(failure);
  } else {
    logWarning(std::string("A mapped stream failed: ") + std::string(what));
  }
}
}  // namespace detail

// The stream of map(value) for every value of the source, its errors passed on. Each
// subscription subscribes to the source once. A map that throws reports the failure as an
// error of the stream (logged when the listener takes no errors), and the stream goes on.
template <class T, class Map>
auto mapStream(Stream<T> source, Map map)
    -> Stream<std::decay_t<std::invoke_result_t<Map&, const T&>>> {
  using Result = std::decay_t<std::invoke_result_t<Map&, const T&>>;
  return Stream<Result>([source = std::move(source), map = std::move(map)](
                            typename Stream<Result>::ValueCallback onValue,
                            typename Stream<Result>::ErrorCallback onError) {
    return source.subscribe(
        [map, onValue, onError](const T& value) mutable {
          // Only a failure of the map is the stream's; one of the listener is the listener's.
          std::optional<Result> mapped;
          try {
            mapped.emplace(map(value));
          } catch (const std::exception& e) {
            detail::reportMapFailure(onError, std::current_exception(), e.what());
            return;
          } catch (...) {
            detail::reportMapFailure(onError, std::current_exception(), "unknown error");
            return;
          }
          if (onValue) {
            onValue(*mapped);
          }
        },
        onError);
  });
}

}  // namespace qm::model
