#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/httptransport.h"
#include "model/scheduler.h"

namespace qm::app {

struct QtHttpTransportOptions {
  // Off: every request goes straight to the server, whatever proxy the environment names (the
  // tests' loopback stubs must not be sent to a proxy).
  bool useProxy = true;
  // A larger answer is cut off and fails: the server is outside our control. A request may ask
  // for a smaller limit.
  std::size_t maxAnswerBytes = 64U * 1024U * 1024U;
};

// The transport over Qt's network stack. Each request gets a network manager of its own, so no
// connection, cookie or cache is shared between calls. Only http and https addresses are sent;
// redirects are not followed (an answer with a 3xx status is an answer). A time-out of zero or
// less sets no limit of that kind. The connect time-out runs until the request has been written
// to an open connection; the total time-out covers the whole exchange.
//
// Any HTTP status is an answer; an HttpTransportError means no complete answer came: connection
// (refused, host unknown, unreachable, closed before answering), timeout (one of the two limits),
// other (an address or request this transport does not send, an answer too large, TLS). Messages
// never repeat the address, which may carry credentials.
class QtHttpTransport final : public QObject, public engine::HttpTransport {
 public:
  explicit QtHttpTransport(model::Scheduler& scheduler, QtHttpTransportOptions options = {},
                           QObject* parent = nullptr);
  // Requests still open are aborted and fail as other.
  ~QtHttpTransport() override;

  model::Future<engine::HttpResponse> send(const engine::HttpRequest& request) override;

 private:
  struct Exchange;

  void onTimeOut(std::uint64_t id, bool connecting);
  void readAnswer(std::uint64_t id);
  // Moves what has arrived into the body; false when that would pass the size limit.
  bool drain(Exchange& exchange) const;
  void settle(std::uint64_t id);
  void failAndAbort(std::uint64_t id, engine::HttpTransportError::Kind kind, const char* message,
                    const char* chinese);

  model::Scheduler& m_scheduler;
  QtHttpTransportOptions m_options;
  std::uint64_t m_lastId = 0;
  std::map<std::uint64_t, std::unique_ptr<Exchange>> m_exchanges;
};

}  // namespace qm::app
