/*
 * Loads, judges, renews and stores the sync tokens. TokenRepository::load reads the access token
 * and then the refresh token, preferring the credential store and moving older copies over from
 * the preferences; if the store is missing or fails, the tokens stay in memory. refreshIfExpired
 * asks isAccessTokenExpired and, if needed, has refreshTokens fetch a new pair, which goes into
 * the members first and then into the store. It has nothing to renew with until loading is done,
 * so callers wait on loaded() first.
 */
#include "engine/synctokens.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/apifailure.h"
#include "engine/serveraddress.h"
#include "model/base64.h"
#include "model/clock.h"
#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/jsonread.h"
#include "model/logger.h"
#include "services/preferencesstore.h"

namespace qm::engine {
namespace {

using model::Json;

// A token counts as expired this long before its end, so one about to run out is renewed instead
// of sent.
constexpr std::int64_t kExpiryMarginSeconds = 60;

// The parts are views into the text, which must outlive them. Empty parts are kept: "a..c" gives
// three parts, "a." gives two and an empty text gives one.
std::vector<std::string_view> splitAtDots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t dot = text.find('.', at);
    parts.push_back(
        text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
    if (dot == std::string_view::npos) {
      return parts;
    }
    at = dot + 1;
  }
}

// An untrusted JSON text read as an object: bounded in size and depth first; none otherwise.
std::optional<Json> boundedJsonObject(std::string_view text) {
  if (text.size() > kMaxSyncAnswerBytes || model::jsonNestsDeeperThan(text)) {
    return std::nullopt;
  }
  // With exceptions off, malformed text gives a discarded value, which is then handled like any
  // JSON that is not an object.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return std::nullopt;
  }
  return json;
}

// The value of a key that must be a text that can go into a header.
std::optional<std::string> sendableText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::nullopt;
  }
  std::string text = it->get<std::string>();
  if (!isSendableCredential(text)) {
    return std::nullopt;
  }
  return text;
}

// The message of a failure; the messages of the core's failures hold no secret.
std::string tokenFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// T appears only in the result, so it cannot be deduced and must be named at the call.
template <class T>
model::Future<T> failWith(model::Scheduler& scheduler, std::exception_ptr error) {
  return model::Future<T>::failed(scheduler, std::move(error));
}

}  // namespace

// Reads the "exp" claim from the middle part of a JWT. Anything that cannot be read counts as
// expired, which leads to a renewal when a refresh token is held. The signature is not checked, so
// the result says only whether to renew, not whether the token is genuine.
bool isAccessTokenExpired(const std::optional<std::string>& accessToken) {
  if (!accessToken) {
    return true;
  }
  const std::vector<std::string_view> parts = splitAtDots(*accessToken);
  if (parts.size() != 3) {
    return true;
  }
  std::string payload(parts[1]);
  // JWT parts come without base64 padding, so it is put back: 6 characters get "==", 7 get "=", 8
  // stay as they are. A remainder of 1, as with 5 characters, cannot come from whole bytes.
  switch (payload.size() % 4) {
    case 0:
      break;
    case 3:
      payload += "=";
      break;
    case 2:
      payload += "==";
      break;
    default:
      return true;
  }
  const std::optional<std::vector<std::uint8_t>> bytes =
      model::base64Decode(payload, model::Base64Alphabet::urlSafe);
  if (!bytes) {
    return true;
  }
  // The JSON reader refuses text that is not UTF-8.
  const std::optional<Json> claims =
      boundedJsonObject(std::string_view(reinterpret_cast<const char*>(bytes->data()),  // NOLINT
                                         bytes->size()));
  if (!claims) {
    return true;
  }
  const auto exp = claims->find("exp");
  // True for signed and unsigned integers alike, but not for decimals: an "exp" of 1700000000.0
  // counts as expired.
  if (exp == claims->end() || !exp->is_number_integer()) {
    return true;
  }
  const std::int64_t now = model::nowMicros() / 1'000'000;
  // Such a value lies beyond any clock reading, so the token has not expired. Converted to a
  // signed integer it would turn negative and look long past.
  if (exp->is_number_unsigned() &&
      exp->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  const std::int64_t expires = exp->get<std::int64_t>();
  // The first test keeps the subtraction from overflowing for values near the lowest integer.
  // Otherwise an "exp" of 1000 is still good at 939 seconds and expired from 940 on.
  return expires < std::numeric_limits<std::int64_t>::min() + kExpiryMarginSeconds ||
         now >= expires - kExpiryMarginSeconds;
}

// Address and token are checked before a request is built, and these refusals carry no status. The
// callback captures nothing, so it does not depend on the caller's strings once the request has
// been made.
model::Future<TokenPair> refreshTokens(HttpTransport& transport, model::Scheduler& scheduler,
                                       const std::string& accountServerUrl,
                                       const std::string& refreshToken) {
  if (!isSecureOrLoopbackAddress(accountServerUrl)) {
    return failWith<TokenPair>(
        scheduler,
        std::make_exception_ptr(ApiFailure(
            "The account server's address is neither https nor on this machine", std::nullopt)));
  }
  if (!isSendableCredential(refreshToken)) {
    return failWith<TokenPair>(scheduler, std::make_exception_ptr(ApiFailure(
                                              "There is no refresh token to send", std::nullopt)));
  }
  HttpRequest request;
  request.url = joinServerPath(accountServerUrl, "/api/token/refresh/");
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.body = Json{{"refresh", refreshToken}}.dump();
  request.maxAnswerBytes = kMaxSyncAnswerBytes;
  return transport.send(request).then([](const HttpResponse& response) {
    if (response.status < 200 || response.status > 299) {
      // The answer is not repeated: it may echo the token.
      throw ApiFailure("The account server refused the token renewal", response.status,
                       ApiFailure::Kind::httpStatus);
    }
    const std::optional<Json> answer = boundedJsonObject(response.body);
    std::optional<std::string> access = answer ? sendableText(*answer, "access") : std::nullopt;
    std::optional<std::string> refresh = answer ? sendableText(*answer, "refresh") : std::nullopt;
    // Both tokens are required: an answer with a new access token but no refresh token fails as a
    // whole, so callers never get half a pair.
    if (!access || !refresh) {
      throw model::FormatException("The account server's answer holds no usable tokens");
    }
    return TokenPair{std::move(access), std::move(refresh)};
  });
}

TokenRepository::TokenRepository(std::shared_ptr<CredentialStore> credentials,
                                 std::shared_ptr<services::PreferencesStore> preferences,
                                 model::Scheduler& scheduler)
    : m_credentials(std::move(credentials)),
      m_preferences(std::move(preferences)),
      m_scheduler(scheduler) {}

// Only the first call logs, as m_keeps is false afterwards. From then on readToken looks only in
// the preferences and storeToken writes nothing.
void TokenRepository::useMemoryOnly(const std::string& reason) {
  if (!m_keeps) {
    return;
  }
  m_keeps = false;
  model::logWarning("The credential store cannot be used (" + reason +
                    "); the sync tokens are kept in memory for this run only");
}

// A value of another type makes getString throw; it is then treated as missing, so that loading
// can go on.
std::optional<std::string> TokenRepository::legacyToken(const std::string& name) const {
  if (!m_preferences) {
    return std::nullopt;
  }
  try {
    return m_preferences->getString(name);
  } catch (const std::exception&) {
    model::logWarning("The preferences hold a sync token of the wrong kind; it is not read");
    return std::nullopt;
  }
}

// m_credentials must be set. The preferences copy is removed only after the write has succeeded,
// so a failed write leaves the token where it was.
void TokenRepository::moveIntoCredentials(const std::string& name, const std::string& value) {
  std::weak_ptr<bool> alive = m_alive;
  m_credentials->write(name, value)
      .onComplete(
          [this, alive, name](const std::monostate&) {
            // alive expires together with the repository, so it must be tested first:
            // m_preferences is read through this, which may be gone by the time the write ends.
            if (alive.expired() || !m_preferences) {
              return;
            }
            try {
              m_preferences->remove(name);
            } catch (const std::exception& e) {
              model::logWarning(
                  "A sync token moved into the credential store could not be "
                  "removed from the preferences: " +
                  std::string(e.what()));
            }
          },
          [name](std::exception_ptr error) {
            model::logWarning("A sync token could not be moved into the credential store (" +
                              tokenFailureText(error) + "); it stays in the preferences");
          });
}

// A failing store does not fail the future: the value from the preferences, or none, is given
// instead. With a token in both places the store's is used; with one only in the preferences, that
// one is used and moved over.
model::Future<std::optional<std::string>> TokenRepository::readToken(const std::string& name) {
  if (!m_credentials) {
    useMemoryOnly("there is none");
  }
  if (!m_keeps) {
    return model::Future<std::optional<std::string>>::ready(m_scheduler, legacyToken(name));
  }
  model::Promise<std::optional<std::string>> promise(m_scheduler);
  std::weak_ptr<bool> alive = m_alive;
  m_credentials->read(name).onComplete(
      [this, alive, name, promise](const std::optional<std::string>& stored) {
        if (alive.expired()) {
          promise.setValue(std::nullopt);
          return;
        }
        const std::optional<std::string> legacy = legacyToken(name);
        if (stored) {
          // What the credential store keeps wins; an older copy in the preferences goes.
          if (legacy && m_preferences) {
            try {
              m_preferences->remove(name);
            } catch (const std::exception& e) {
              model::logWarning("An old sync token could not be removed from the preferences: " +
                                std::string(e.what()));
            }
          }
          promise.setValue(stored);
          return;
        }
        if (legacy) {
          // The write runs on its own; the value is handed out below without waiting for it.
          moveIntoCredentials(name, *legacy);
        }
        promise.setValue(legacy);
      },
      [this, alive, name, promise](std::exception_ptr error) {
        if (alive.expired()) {
          promise.setValue(std::nullopt);
          return;
        }
        // Switches the whole repository, not just this token: if the access token's read fails
        // here, the refresh token is then looked up in the preferences without trying the store
        // again.
        useMemoryOnly(tokenFailureText(error));
        promise.setValue(legacyToken(name));
      });
  return promise.future();
}

model::Future<std::monostate> TokenRepository::load() {
  std::weak_ptr<bool> alive = m_alive;
  // A token that cannot go into a header is of no use, and would be refused at every request.
  const auto usable = [](const std::optional<std::string>& token, const char* which) {
    // Only the copy in memory is left out; the stored token is not deleted.
    if (token && !isSendableCredential(*token)) {
      model::logWarning(std::string("The stored sync ") + which +
                        " token cannot be used and is ignored");
      return std::optional<std::string>();
    }
    return token;
  };
  // The reads run one after the other, so what the first learns about the store already holds for
  // the second.
  auto future =
      readToken(std::string(kAccessTokenName))
          .then([this, alive, usable](const std::optional<std::string>& access) {
            if (alive.expired()) {
              return model::Future<std::optional<std::string>>::ready(m_scheduler, std::nullopt);
            }
            m_accessToken = usable(access, "access");
            return readToken(std::string(kRefreshTokenName));
          })
          .then([this, alive, usable](const std::optional<std::string>& refresh) {
            if (!alive.expired()) {
              m_refreshToken = usable(refresh, "refresh");
            }
          });
  // Only the first load is kept. A later load() reads the tokens again, but loaded() still gives
  // the first future.
  if (!m_loaded) {
    m_loaded = future;
  }
  return future;
}

model::Future<std::monostate> TokenRepository::loaded() {
  if (!m_loaded) {
    load();
  }
  return *m_loaded;
}

// A failed write does not clear m_keeps, so the store is tried again at the next renewal.
void TokenRepository::storeToken(const std::string& name, const std::string& value) {
  if (!m_keeps || !m_credentials) {
    return;
  }
  m_credentials->write(name, value).onComplete({}, [](std::exception_ptr error) {
    model::logWarning("A renewed sync token could not be stored in the credential store (" +
                      tokenFailureText(error) + "); it is kept in memory for this run");
  });
}

model::Future<std::monostate> TokenRepository::refreshIfExpired(const std::string& accountServerUrl,
                                                                HttpTransport& transport) {
  // Without a refresh token there is nothing to renew with, so even an expired access token counts
  // as done here and stays in place.
  if (!m_refreshToken || !isAccessTokenExpired(m_accessToken)) {
    return model::Future<std::monostate>::ready(m_scheduler, std::monostate{});
  }
  std::weak_ptr<bool> alive = m_alive;
  return refreshTokens(transport, m_scheduler, accountServerUrl, *m_refreshToken)
      .then([this, alive](const TokenPair& renewed) {
        if (alive.expired()) {
          return;
        }
        // refreshTokens gives both tokens or fails, so both can be dereferenced below. On failure
        // this callback does not run and the old pair stays. The future completes without waiting
        // for the two writes, so its success does not mean the tokens are stored.
        m_accessToken = renewed.accessToken;
        m_refreshToken = renewed.refreshToken;
        storeToken(std::string(kAccessTokenName), *m_accessToken);
        storeToken(std::string(kRefreshTokenName), *m_refreshToken);
      });
}

}  // namespace qm::engine
