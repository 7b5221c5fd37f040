/*
 * Decides whether a server address is acceptable, splits out its host and port, and flags plain
 * http to a host that is not loopback. checkServerAddress narrows views of the text step by step,
 * from scheme to authority to host and port, and returns early at the first part it refuses.
 * serverAddressWarning turns the resulting flag into a message.
 */
#include "model/serveraddress.h"

#include <cstdint>
#include <optional>

namespace qm::model {
namespace {

constexpr std::string_view kBuiltin = "builtin:";
constexpr std::uint32_t kMaxPort = 65535;

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool hasSpaceOrControl(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      return true;
    }
  }
  return false;
}

// A registered name: letters, digits, "-", ".", "_", "~", percent escapes and non-ASCII bytes
// (an international name), and not only dots.
bool isRegisteredName(std::string_view host) {
  // Stays false for an empty host and for one like "...", so both are refused.
  bool meaningful = false;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (isAsciiLetterOrDigit(c) || c == '-' || c == '_' || c == '~' || c == '%' || byte >= 0x80) {
      meaningful = true;
    } else if (c != '.') {
      return false;
    }
  }
  return meaningful;
}

bool isIpv6Literal(std::string_view host) {
  if (host.empty()) {
    return false;
  }
  for (const char c : host) {
    const bool hex = isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') {
      return false;
    }
  }
  return host.find(':') != std::string_view::npos;
}

// The port's number, or none when it is not one from 1 to 65535.
std::optional<int> portValue(std::string_view port) {
  // Five digits reach at most 99999, so the sum below cannot overflow. Leading zeros count towards
  // the length: "00080" reads as 80, "000080" is refused.
  if (port.empty() || port.size() > 5) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : port) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value < 1 || value > kMaxPort) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// 127.a.b.c with every part a decimal number of at most 255.
bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  std::size_t at = 0;
  // The bound includes the size so that a trailing dot yields an empty last part: "127.0.0." is
  // refused there.
  while (at <= host.size()) {
    const std::size_t dot = host.find('.', at);
    const std::string_view part =
        host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (part.empty() || part.size() > 3) {
      return false;
    }
    int value = 0;
    for (const char c : part) {
      if (!isDigit(c)) {
        return false;
      }
      value = value * 10 + (c - '0');
    }
    if (value > 255 || (parts == 0 && value != 127)) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) {
      break;
    }
    at = dot + 1;
  }
  // Short forms do not count: "127.1" ends with two parts.
  return parts == 4;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  if (equalsIgnoringCase(host, "localhost") || equalsIgnoringCase(host, "localhost.")) {
    return true;
  }
  // These two spellings are matched as text; another spelling of the same address counts as
  // remote.
  if (host == "::1" || host == "0:0:0:0:0:0:0:1") {
    return true;
  }
  return isLoopbackIpv4(host);
}

ServerAddressCheck checkServerAddress(std::string_view address) {
  ServerAddressCheck check;
  // Compared whole and before the scheme test, which would refuse it. Text after the colon makes
  // it an ordinary address, refused for lacking a scheme.
  if (address == kBuiltin) {
    check.accepted = true;
    check.builtin = true;
    return check;
  }
  if (hasSpaceOrControl(address)) {
    return check;
  }
  bool secure = false;
  std::string_view rest;
  if (address.starts_with("https://")) {
    secure = true;
    rest = address.substr(8);
  } else if (address.starts_with("http://")) {
    rest = address.substr(7);
  } else {
    return check;
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials before the host are allowed; the host is what follows the last "@".
  const std::size_t at = authority.rfind('@');
  const std::string_view hostPort =
      at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host;
  std::string_view afterHost;
  // An IPv6 host contains colons itself, so its end is found by the bracket, not by the first
  // colon.
  if (hostPort.starts_with('[')) {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos) {
      return check;
    }
    host = hostPort.substr(1, close - 1);
    afterHost = hostPort.substr(close + 1);
    if (!isIpv6Literal(host)) {
      return check;
    }
  } else {
    const std::size_t colon = hostPort.find(':');
    host = hostPort.substr(0, colon);
    // The colon stays in front: "example.com:8080" leaves ":8080", and a bare trailing ":" fails
    // below as an empty port.
    afterHost = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon);
    if (!isRegisteredName(host)) {
      return check;
    }
  }
  std::optional<int> port;
  if (!afterHost.empty()) {
    // Text directly after the bracket without a colon, as in "[::1]x", is refused too.
    port = afterHost.front() == ':' ? portValue(afterHost.substr(1)) : std::nullopt;
    if (!port) {
      return check;
    }
  }
  check.accepted = true;
  // Brackets are already stripped, so "[::1]" is stored as "::1".
  check.host = std::string(host);
  if (port) {
    check.port = *port;
  }
  check.unencryptedRemote = !secure && !isLoopbackHost(host);
  return check;
}

std::string serverAddressWarning(std::string_view fieldName, std::string_view address) {
  if (address.empty() || !checkServerAddress(address).unencryptedRemote) {
    return {};
  }
  return std::string(fieldName) +
         " uses plain http to another computer: what is sent to it is not encrypted";
}

}  // namespace qm::model
