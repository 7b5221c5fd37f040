/*
 * Sends requests to the sync server and renews the token pair when one is answered with 401. A
 * request goes from send through sendOnce, which checks the address and sets the credential
 * headers, to the transport. A 2xx answer completes the caller's promise, while a 401 with a
 * refresh token held goes to renewAndReplay. That waits for the renewal sharedRenewal keeps in
 * m_pendingRenewal, then calls sendOnce again, which reads the replaced m_tokens. Registration
 * takes the same path and then parses the answer's body.
 */
#include "engine/syncapiclient.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/apifailure.h"
#include "engine/serveraddress.h"
#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/jsonread.h"
#include "model/valuerecord.h"

namespace qm::engine {
namespace {

using model::Json;

constexpr int kUnauthorized = 401;

bool isSuccess(const HttpResponse& response) {
  return response.status >= 200 && response.status <= 299;
}

ApiFailure statusFailure(const HttpResponse& response) {
  // The answer's body is not repeated: it may echo what was sent.
  return ApiFailure("The sync server refused the request", response.status,
                    ApiFailure::Kind::httpStatus);
}

// HTTP header names are case-insensitive, so "authorization" must match "Authorization". The casts
// are needed because std::tolower is undefined for negative char values.
bool sameHeaderName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A JSON number taken as an integer: an integer as it is, a finite decimal within range cut
// towards zero.
std::int64_t integerOf(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_number()) {
    throw model::FormatException(std::string("The sync server's answer has no number \"") + key +
                                 "\"");
  }
  // is_number_integer() is also true for unsigned values, so these are taken first:
  // 9223372036854775808 (2^63) would otherwise turn negative instead of being refused.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw model::FormatException(std::string("The sync server's \"") + key +
                                   "\" is out of range");
    }
    return static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) {
    return it->get<std::int64_t>();
  }
  const double value = it->get<double>();
  // The bound lies just under 2^63 (about 9.223e18), as casting a double outside the int64 range
  // is undefined. Within it 12.7 gives 12 and -12.7 gives -12.
  if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
    throw model::FormatException(std::string("The sync server's \"") + key + "\" is out of range");
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace

// Fields left unset go out as empty texts rather than being left out. They must hold valid UTF-8,
// as dump() throws on anything else.
std::string RegisterRequest::toJsonText() const {
  return Json{{"name", name},
              {"platform", platform},
              {"app_version", appVersion},
              {"device_model", deviceModel},
              {"os_version", osVersion}}
      .dump();
}

std::size_t RegisterRequest::hash() const {
  return model::hashFields(name, platform, appVersion, deviceModel, osVersion);
}

std::string RegisterRequest::toString() const {
  return model::RecordText("RegisterRequest")
      .field("name", name)
      .field("platform", platform)
      .field("appVersion", appVersion)
      .field("deviceModel", deviceModel)
      .field("osVersion", osVersion)
      .finish();
}

RegisterResponse RegisterResponse::fromJsonText(std::string_view text) {
  // Checked before parsing, so that an overlong or too deeply nested answer never reaches the
  // parser.
  if (text.size() > kMaxSyncAnswerBytes || model::jsonNestsDeeperThan(text)) {
    throw model::FormatException("The sync server's answer is too large");
  }
  const Json answer = Json::parse(text, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) {
    throw model::FormatException("The sync server's answer is not a JSON object");
  }
  const auto id = answer.find("client_id");
  if (id == answer.end() || !id->is_string() || !isSendableCredential(id->get<std::string>())) {
    throw model::FormatException("The sync server's answer holds no usable client id");
  }
  return RegisterResponse{.clientId = id->get<std::string>(),
                          .serverTime = integerOf(answer, "server_time"),
                          .cursor = integerOf(answer, "cursor")};
}

std::size_t RegisterResponse::hash() const {
  return model::hashFields(clientId, serverTime, cursor);
}

std::string RegisterResponse::toString() const {
  return model::RecordText("RegisterResponse")
      .field("clientId", clientId)
      .field("serverTime", serverTime)
      .field("cursor", cursor)
      .finish();
}

SyncApiClient::SyncApiClient(std::string syncServerUrl, std::string accountServerUrl,
                             std::optional<std::string> clientId, TokenPair tokens,
                             std::shared_ptr<HttpTransport> transport, model::Scheduler& scheduler)
    : m_syncServerUrl(std::move(syncServerUrl)),
      m_accountServerUrl(std::move(accountServerUrl)),
      m_clientId(std::move(clientId)),
      m_tokens(std::move(tokens)),
      m_transport(std::move(transport)),
      m_scheduler(scheduler) {}

// Works on its own copy of the request, so the caller's copy gains no credentials and can be sent
// again. The headers are built from m_clientId and m_tokens at each call, which is how a replay
// picks up the renewed access token. A refusal is a failed future without a status, and the
// transport is not called.
model::Future<HttpResponse> SyncApiClient::sendOnce(HttpRequest request) {
  const auto refuse = [this](const char* message) {
    return model::Future<HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(ApiFailure(message, std::nullopt)));
  };
  if (!isSecureOrLoopbackAddress(request.url)) {
    return refuse("The sync server's address is neither https nor on this machine");
  }
  // A header the caller set under either name would otherwise go out beside the one added below,
  // or alone when there is no id or token to add.
  std::erase_if(request.headers, [](const auto& header) {
    return sameHeaderName(header.first, "Client-Id") ||
           sameHeaderName(header.first, "Authorization");
  });
  if (m_clientId) {
    if (!isSendableCredential(*m_clientId)) {
      return refuse("The client id cannot be sent");
    }
    request.headers.emplace_back("Client-Id", *m_clientId);
  }
  if (m_tokens.accessToken && !m_tokens.accessToken->empty()) {
    if (!isSendableCredential(*m_tokens.accessToken)) {
      return refuse("The access token cannot be sent");
    }
    request.headers.emplace_back("Authorization", "Bearer " + *m_tokens.accessToken);
  }
  return m_transport->send(request);
}

model::Future<HttpResponse> SyncApiClient::send(HttpRequest request) {
  model::Promise<HttpResponse> promise(m_scheduler);
  // shared_from_this() throws unless a shared_ptr owns the client. The callbacks hold self, so the
  // client lives until the answer is handled, even if its owner lets go.
  auto self = shared_from_this();
  sendOnce(request).onComplete(
      [self, request, promise](const HttpResponse& response) {
        if (isSuccess(response)) {
          promise.setValue(response);
        } else if (response.status == kUnauthorized && self->m_tokens.refreshToken) {
          self->renewAndReplay(request, response, promise);
        } else {
          promise.setException(statusFailure(response));
        }
      },
      [promise](std::exception_ptr error) { promise.setError(error); });
  return promise.future();
}

// Requests refused while a renewal is pending get the same future: if three meet a 401 together,
// the account server is asked once and all three replay afterwards.
model::Future<std::monostate> SyncApiClient::sharedRenewal() {
  if (m_pendingRenewal) {
    return *m_pendingRenewal;
  }
  const std::uint64_t id = ++m_renewals;
  model::Future<std::monostate> renewal = refreshAccessToken();
  m_pendingRenewal = renewal;
  // Registered before any waiter, so it runs first: whatever the outcome, the next 401 after
  // this renewal starts a fresh one instead of waiting on a settled (perhaps failed) one.
  std::weak_ptr<SyncApiClient> weak = weak_from_this();
  // The id ties the clearing to its own renewal: the callback of renewal 1 does nothing once
  // m_renewals is 2, so it cannot wipe a later pending one. The weak pointer keeps this callback
  // from prolonging the client's life.
  const auto clear = [weak, id] {
    if (const auto self = weak.lock(); self && self->m_renewals == id) {
      self->m_pendingRenewal.reset();
    }
  };
  renewal.onComplete([clear](const std::monostate&) { clear(); },
                     [clear](std::exception_ptr) { clear(); });
  return renewal;
}

// After a renewal, a replay answered 200 gives the value, 503 fails with 503 and keeps the new
// tokens, and a second 401 drops them. When the renewal itself fails, the caller gets the first
// 401 (kept in "first"), not the renewal's error.
void SyncApiClient::renewAndReplay(const HttpRequest& request, const HttpResponse& refused,
                                   const model::Promise<HttpResponse>& promise) {
  auto self = shared_from_this();
  const ApiFailure first = statusFailure(refused);
  // With both tokens gone, later requests carry no Authorization header, and a later 401 fails at
  // once instead of starting another renewal.
  const auto dropTokens = [self] { self->m_tokens = TokenPair{}; };
  sharedRenewal().onComplete(
      [self, request, promise, first, dropTokens](const std::monostate&) {
        // The one replay goes through the request handler again (the new token) but not
        // through this error handler, so a server that keeps answering 401 ends here.
        self->sendOnce(request).onComplete(
            [promise, first, dropTokens](const HttpResponse& response) {
              if (isSuccess(response)) {
                promise.setValue(response);
              } else if (response.status == kUnauthorized) {
                dropTokens();
                promise.setException(first);
              } else {
                // The renewed tokens are good; the request failed for another reason.
                promise.setException(statusFailure(response));
              }
            },
            [promise](std::exception_ptr error) { promise.setError(error); });
      },
      [promise, first, dropTokens](std::exception_ptr) {
        dropTokens();
        promise.setException(first);
      });
}

// The returned future comes after the assignment to m_tokens, so a waiter that replays already
// finds the new pair there. A failure leaves m_tokens as it was; dropping the tokens is left to
// renewAndReplay. A direct call does not set m_pendingRenewal, so renewals after a 401 do not join
// it.
model::Future<std::monostate> SyncApiClient::refreshAccessToken() {
  if (!m_tokens.refreshToken) {
    return model::Future<std::monostate>::ready(m_scheduler, std::monostate{});
  }
  auto self = shared_from_this();
  return refreshTokens(*m_transport, m_scheduler, m_accountServerUrl, *m_tokens.refreshToken)
      .then([self](const TokenPair& renewed) { self->m_tokens = renewed; });
}

model::Future<RegisterResponse> SyncApiClient::registerClient(const RegisterRequest& request) {
  HttpRequest post;
  post.url = joinServerPath(m_syncServerUrl, "/v1/clients");
  post.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  post.body = request.toJsonText();
  post.maxAnswerBytes = kMaxSyncAnswerBytes;
  // send has already failed every status outside 2xx, so only a successful answer's body is
  // parsed.
  return send(std::move(post)).then([](const HttpResponse& response) {
    return RegisterResponse::fromJsonText(response.body);
  });
}

}  // namespace qm::engine
