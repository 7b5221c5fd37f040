#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

// Whether secrets may be sent to this address: an https address with a host, or a plain http
// one whose host is this machine (localhost, 127.x.y.z, [::1]). Anything else, an address that
// cannot be read included, is refused: tokens in plain text on the network could be read by
// anyone on the way.
bool isSecureOrLoopbackAddress(std::string_view url);

// A server on this machine reached over plain http: its host as written (without the brackets
// of an IPv6 literal, "localhost" in lower case) and its port.
struct LoopbackEndpoint {
  std::string host;
  int port = 80;
  bool operator==(const LoopbackEndpoint&) const = default;
};

// The endpoint of an http address on this machine; none for any other address, one that cannot
// be read or one whose port is not a number from 1 to 65535.
std::optional<LoopbackEndpoint> loopbackHttpEndpoint(std::string_view url);

// The address followed by the path, without the doubled slash of an address that ends in one.
std::string joinServerPath(std::string_view url, std::string_view path);

// Credentials that go into a header or a request body: at most this long.
inline constexpr std::size_t kMaxCredentialBytes = 4096;

// Whether a token or a client id may go into a header: not empty, at most kMaxCredentialBytes,
// only printable ASCII (so no line break that would end the header and start another).
bool isSendableCredential(std::string_view text);

}  // namespace qm::engine
