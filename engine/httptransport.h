#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/bilingualerror.h"
#include "model/future.h"

namespace qm::engine {

struct HttpRequest {
  std::string method = "POST";
  std::string url{};
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string body{};
  // How long the connection may take to open, and the whole exchange.
  std::int64_t connectTimeoutMs = 10'000;
  std::int64_t totalTimeoutMs = 60'000;
  // The largest answer body this request takes (a download of the user's choosing); 0 leaves
  // the transport's own limit. A larger answer fails as other, also when the transport's limit
  // is higher.
  std::size_t maxAnswerBytes = 0;
};

// An answer of the server, whatever its status.
struct HttpResponse {
  int status = 0;
  std::string body{};
};

// A request that got no answer at all.
class HttpTransportError : public model::BilingualError {
 public:
  enum class Kind { connection, timeout, other };
  // The message in English, and in Chinese for the pages that show it.
  HttpTransportError(Kind kind, const std::string& message, std::string chinese = {})
      : model::BilingualError(message, std::move(chinese)), m_kind(kind) {}
  Kind kind() const { return m_kind; }

 private:
  Kind m_kind;
};

// Sends one request and completes, through the scheduler, with the server's answer or with an
// HttpTransportError. The application implements it over its network stack; tests by hand.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual model::Future<HttpResponse> send(const HttpRequest& request) = 0;
};

}  // namespace qm::engine
