#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/credentialstore.h"
#include "engine/httptransport.h"
#include "model/future.h"
#include "model/scheduler.h"

namespace qm::services {
class PreferencesStore;
}

namespace qm::engine {

// The names of the sync tokens, in the credential store and (from older versions) in the
// preferences store.
inline constexpr std::string_view kAccessTokenName = "accessToken4Sync";
inline constexpr std::string_view kRefreshTokenName = "refreshToken4Sync";

// Answers of the account and sync servers beyond this size are refused before they are read.
inline constexpr std::size_t kMaxSyncAnswerBytes = 64U * 1024U;

// The tokens a sync client holds: none after a failed renewal.
struct TokenPair {
  std::optional<std::string> accessToken{};
  std::optional<std::string> refreshToken{};

  friend bool operator==(const TokenPair&, const TokenPair&) = default;
};

// Whether the access token (a JSON Web Token) has expired or cannot be read: true for none, for
// anything but three dot-separated parts, for a payload that is not URL-safe base64 of a UTF-8
// JSON object, and for one whose "exp" is absent or not an integer. A token counts as expired
// from 60 seconds before its "exp" (seconds since the epoch), by the core's clock.
bool isAccessTokenExpired(const std::optional<std::string>& accessToken);

// Asks the account server for new tokens: POST accountServerUrl + "/api/token/refresh/" with
// {"refresh": refreshToken}. The answer's "access" and "refresh" must be texts that can go into
// a header. Fails with ApiFailure (no answer, an error status, an address that is neither https
// nor this machine, a refresh token that cannot be sent) or model::FormatException (an answer
// that cannot be read). No message holds a token or the server's answer.
model::Future<TokenPair> refreshTokens(HttpTransport& transport, model::Scheduler& scheduler,
                                       const std::string& accountServerUrl,
                                       const std::string& refreshToken);

// The sync tokens of this device: kept in the operating system's credential store. Tokens that
// an older version left in the preferences store are read when the credential store holds none
// and are moved into it (and out of the preferences) once it has kept them. Without a usable
// credential store (none given, or its first read fails) the tokens live in memory for this run
// only, with a warning that names no value; nothing is written to the preferences.
class TokenRepository {
 public:
  TokenRepository(std::shared_ptr<CredentialStore> credentials,
                  std::shared_ptr<services::PreferencesStore> preferences,
                  model::Scheduler& scheduler);

  const std::optional<std::string>& accessToken() const { return m_accessToken; }
  const std::optional<std::string>& refreshToken() const { return m_refreshToken; }
  // Whether tokens are kept beyond this run.
  bool keepsTokens() const { return m_keeps; }

  // Reads both tokens; completes (never fails) once they are held. A stored token that cannot
  // be sent is dropped with a warning.
  model::Future<std::monostate> load();
  // The completion of the first load(); a load is started when none has been.
  model::Future<std::monostate> loaded();

  // When a refresh token is held and the access token has expired, renews both with the account
  // server, holds them and stores the access token, then the refresh token. Fails as
  // refreshTokens does; a failure to store is logged and leaves the new tokens held.
  model::Future<std::monostate> refreshIfExpired(const std::string& accountServerUrl,
                                                 HttpTransport& transport);

 private:
  model::Future<std::optional<std::string>> readToken(const std::string& name);
  std::optional<std::string> legacyToken(const std::string& name) const;
  void moveIntoCredentials(const std::string& name, const std::string& value);
  void storeToken(const std::string& name, const std::string& value);
  void useMemoryOnly(const std::string& reason);

  std::shared_ptr<CredentialStore> m_credentials;
  std::shared_ptr<services::PreferencesStore> m_preferences;
  model::Scheduler& m_scheduler;
  std::optional<std::string> m_accessToken;
  std::optional<std::string> m_refreshToken;
  bool m_keeps = true;
  std::optional<model::Future<std::monostate>> m_loaded;
  // Alive while the object is: continuations of the store's calls check it before touching us.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace qm::engine
