#pragma once

#include <string>
#include <string_view>

namespace qm::model {

// What a server address of the settings is, for the inference, sync and account servers alike:
// the reserved "builtin:" (the in-process inference service), or an "http://" or "https://"
// address with a host and at most a valid port. Anything else (another scheme, no host, white
// space, a port out of range) is refused before it is stored, since every request to it would
// fail or go somewhere unintended.
struct ServerAddressCheck {
  bool accepted = false;
  bool builtin = false;
  // The host as written, without brackets around an IPv6 literal; empty when refused or builtin.
  std::string host{};
  // Accepted, but plain http to a host that is not this computer: what is sent (plans, tokens)
  // travels unencrypted over the network.
  bool unencryptedRemote = false;
  // The port as written; 0 when the address names none.
  int port = 0;
};

ServerAddressCheck checkServerAddress(std::string_view address);

// Whether a host names this computer: "localhost" (also with a trailing dot), 127.0.0.0/8 in
// dotted form, or ::1.
bool isLoopbackHost(std::string_view host);

// The warning the settings show for an accepted address that goes unencrypted to another
// computer, naming the field ("Server URL"); empty for every other address. English only, like
// the settings' validation messages.
std::string serverAddressWarning(std::string_view fieldName, std::string_view address);

}  // namespace qm::model
