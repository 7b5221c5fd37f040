#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "engine/httptransport.h"
#include "engine/synctokens.h"
#include "model/future.h"
#include "model/scheduler.h"

namespace qm::engine {

// What a device tells the sync server when it registers.
struct RegisterRequest {
  std::string name{};
  std::string platform{};
  std::string appVersion{};
  std::string deviceModel{};
  std::string osVersion{};

  // "name", "platform", "app_version", "device_model", "os_version".
  std::string toJsonText() const;

  friend bool operator==(const RegisterRequest&, const RegisterRequest&) = default;
  std::size_t hash() const;
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const RegisterRequest& value) {
    return out << value.toString();
  }
};

// The sync server's answer to a registration; only the client id is used.
struct RegisterResponse {
  std::string clientId{};
  std::int64_t serverTime = 0;
  std::int64_t cursor = 0;

  // An untrusted answer: bounded in size and depth; "client_id" must be a text that can go into
  // a header, "server_time" and "cursor" JSON numbers (taken as integers). Throws
  // model::FormatException otherwise, without repeating the answer.
  static RegisterResponse fromJsonText(std::string_view text);

  friend bool operator==(const RegisterResponse&, const RegisterResponse&) = default;
  std::size_t hash() const;
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const RegisterResponse& value) {
    return out << value.toString();
  }
};

// The device's client of the sync server. Every request it sends gets the header "Client-Id"
// when the client id is known and "Authorization: Bearer <access token>" when it holds a
// non-empty access token. An answer 401 while a refresh token is held renews the tokens with the
// account server (requests failing so at the same time share one renewal) and sends the request
// once more with the new token; a failed renewal, or a second 401, drops both tokens. Renewed
// tokens live in this client only.
//
// Only https addresses or addresses on this machine are sent to, and a client id or token that
// cannot go into a header is refused before any request is made. No failure message holds a
// token, the client id or a server's answer. Made with std::make_shared (its answers keep it).
class SyncApiClient : public std::enable_shared_from_this<SyncApiClient> {
 public:
  SyncApiClient(std::string syncServerUrl, std::string accountServerUrl,
                std::optional<std::string> clientId, TokenPair tokens,
                std::shared_ptr<HttpTransport> transport, model::Scheduler& scheduler);

  const std::string& syncServerUrl() const { return m_syncServerUrl; }
  const std::string& accountServerUrl() const { return m_accountServerUrl; }
  const std::optional<std::string>& clientId() const { return m_clientId; }
  const TokenPair& tokens() const { return m_tokens; }
  bool renewalPending() const { return m_pendingRenewal.has_value(); }

  // Sends through the handlers above. A 2xx answer is the result; any other status fails with
  // ApiFailure (kind httpStatus), a request that got no answer with the transport's error.
  model::Future<HttpResponse> send(HttpRequest request);

  // POST syncServerUrl + "/v1/clients" with the request's JSON.
  model::Future<RegisterResponse> registerClient(const RegisterRequest& request);

  // Renews both tokens with the account server when a refresh token is held (in memory only).
  model::Future<std::monostate> refreshAccessToken();

 private:
  // The request handler and the transport: one attempt.
  model::Future<HttpResponse> sendOnce(HttpRequest request);
  model::Future<std::monostate> sharedRenewal();
  void renewAndReplay(const HttpRequest& request, const HttpResponse& refused,
                      const model::Promise<HttpResponse>& promise);

  std::string m_syncServerUrl;
  std::string m_accountServerUrl;
  std::optional<std::string> m_clientId;
  TokenPair m_tokens;
  std::shared_ptr<HttpTransport> m_transport;
  model::Scheduler& m_scheduler;
  std::optional<model::Future<std::monostate>> m_pendingRenewal;
  std::uint64_t m_renewals = 0;
};

// The pipeline that would exchange rows with the sync server; it has no operations yet.
struct SyncPipeline {};

}  // namespace qm::engine
