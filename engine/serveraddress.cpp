/*
 * Judges server addresses and credentials before anything is sent, and joins addresses with paths.
 * isSecureOrLoopbackAddress does its own parsing: it cuts out the authority, checks its
 * characters, takes the host with hostOf and only then looks at the scheme. loopbackHttpEndpoint
 * relies on the model's address check instead. The functions share no state and report bad input
 * through their results.
 */
#include "engine/serveraddress.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "model/serveraddress.h"

namespace qm::engine {
namespace {

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F may have.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The characters an authority may hold (RFC 3986: unreserved, sub-delims, percent, the user
// part's "@" and ":", the brackets of an IPv6 literal). Anything else (a backslash, a blank) is
// read differently by different parsers and so refused.
bool isAuthorityChar(char c) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const bool digit = c >= '0' && c <= '9';
  return letter || digit ||
         std::string_view("-._~!$&'()*+,;=%:@[]").find(c) != std::string_view::npos;
}

// 127.0.0.0/8 written as four decimal parts.
bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  std::optional<int> first;
  std::size_t at = 0;
  // The bound includes host.size(), so an empty host or a trailing dot yields an empty part and is
  // refused: "127.0.0." fails at its fourth part.
  while (at <= host.size()) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view part = host.substr(at, dot - at);
    // At most three digits are let through, which also keeps std::stoi from throwing.
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    const int value = std::stoi(std::string(part));
    if (value > 255) {
      return false;
    }
    if (!first) {
      first = value;
    }
    ++parts;
    at = dot + 1;
  }
  // Short forms are refused: "127.1" has only two parts.
  return parts == 4 && first == 127;
}

bool isLoopbackHost(std::string_view host) {
  const std::string lower = lowerAscii(host);
  return lower == "localhost" || lower == "[::1]" || lower == "[0:0:0:0:0:0:0:1]" ||
         isLoopbackIpv4(lower);
}

// The host of an authority: without the user part and the port.
std::optional<std::string_view> hostOf(std::string_view authority) {
  // The user part goes first because it may hold a colon that would pass for the port's:
  // "a:b@host:80" becomes "host:80", then "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // A bracketed literal holds colons itself, so it is cut at "]" before the port rule below could
  // split it.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) {
      return std::nullopt;
    }
    return authority.substr(0, close + 1);
  }
  const std::string_view host = authority.substr(0, authority.find(':'));
  if (host.find_first_of("[]") != std::string_view::npos) {
    return std::nullopt;
  }
  return host;
}

}  // namespace

bool isSecureOrLoopbackAddress(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) {
    return false;
  }
  const std::string scheme = lowerAscii(url.substr(0, separator));
  std::string_view rest = url.substr(separator + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), isAuthorityChar)) {
    return false;
  }
  const std::optional<std::string_view> host = hostOf(authority);
  if (!host || host->empty()) {
    return false;
  }
  if (scheme == "https") {
    return true;
  }
  return scheme == "http" && isLoopbackHost(*host);
}

std::optional<LoopbackEndpoint> loopbackHttpEndpoint(std::string_view url) {
  if (!url.starts_with("http://")) {
    return std::nullopt;
  }
  const model::ServerAddressCheck check = model::checkServerAddress(url);
  if (!check.accepted || !model::isLoopbackHost(check.host)) {
    return std::nullopt;
  }
  // A port of 0 from the check is replaced by 80, the default of http.
  LoopbackEndpoint endpoint{lowerAscii(check.host), check.port == 0 ? 80 : check.port};
  // "localhost." is the same name.
  if (endpoint.host.ends_with('.')) {
    endpoint.host.pop_back();
  }
  return endpoint;
}

std::string joinServerPath(std::string_view url, std::string_view path) {
  if (url.ends_with('/') && path.starts_with('/')) {
    url.remove_suffix(1);
  }
  return std::string(url) + std::string(path);
}

bool isSendableCredential(std::string_view text) {
  // Bytes above 0x7E fail whether char is signed or not: as negative values they lie below 0x20.
  return !text.empty() && text.size() <= kMaxCredentialBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace qm::engine
