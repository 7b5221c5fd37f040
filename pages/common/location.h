#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::pages {

// A place in the application as the router knows it: "/progress/abc/logs?mode=count&unit=km".
// The path keeps its text as given; the query is split into decoded name and value pairs in
// their order (a name may come twice; the first one counts).
struct Location {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;

  // The first value of the name, none when the query has none.
  std::optional<std::string> queryValue(std::string_view name) const;

  friend bool operator==(const Location&, const Location&) = default;
};

// Splits a location text at "?" (a "#" and what follows are dropped). Query pairs are split at
// "&" and "="; "+" reads as a blank and "%XX" as that byte, a "%" without two hexadecimal digits
// stays as it is. A pair without "=" has the empty value.
Location parseLocation(std::string_view text);

// The text of a path with a query, each name and value percent-encoded except the unreserved
// characters (letters, digits, "-", ".", "_", "~").
std::string locationText(std::string_view path,
                         const std::vector<std::pair<std::string, std::string>>& query);

// "%XX" escapes decoded (for path parameters); a "%" without two hexadecimal digits stays.
std::string percentDecode(std::string_view text, bool plusIsBlank = false);
std::string percentEncode(std::string_view text);

}  // namespace qm::pages
