/*
 * Parses route patterns into segments and finds the first registered route whose segments fit a
 * location. Patterns and paths are split by the same function, so both treat slashes alike. A
 * match carries the route's name, by which factory later finds the page's maker.
 */
#include "pages/common/routetable.h"

#include <stdexcept>
#include <utility>

namespace qm::pages {
namespace {

std::vector<std::string_view> segmentsOf(std::string_view path) {
  std::vector<std::string_view> segments;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (!segment.empty()) {
      // Empty segments are dropped: "/plans/" gives the same as "/plans", and "/" gives none. The
      // views point into the caller's text and must not outlive it.
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    path = path.substr(slash + 1);
  }
  return segments;
}

}  // namespace

std::optional<std::string> RouteMatch::param(std::string_view key) const {
  const auto it = params.find(key);
  if (it == params.end()) {
    return std::nullopt;
  }
  return it->second;
}

RoutePattern::RoutePattern(std::string pattern) : m_text(std::move(pattern)) {
  if (m_text.empty() || m_text.front() != '/') {
    throw std::invalid_argument("A route pattern starts with \"/\": " + m_text);
  }
  for (const std::string_view segment : segmentsOf(m_text)) {
    // front() needs no check, because segmentsOf returns no empty segment.
    if (segment.front() == ':') {
      if (segment.size() == 1) {
        throw std::invalid_argument("A route parameter needs a name: " + m_text);
      }
      m_segments.push_back(Segment{true, std::string(segment.substr(1))});
    } else {
      m_segments.push_back(Segment{false, std::string(segment)});
    }
  }
}

std::optional<std::map<std::string, std::string, std::less<>>> RoutePattern::match(
    std::string_view path) const {
  if (path.empty() || path.front() != '/') {
    return std::nullopt;
  }
  const std::vector<std::string_view> segments = segmentsOf(path);
  // A parameter stands for exactly one segment, so the counts must agree: "/plan/:planPk/edit"
  // takes "/plan/abc/edit" with planPk "abc", but not "/plan/abc".
  if (segments.size() != m_segments.size()) {
    return std::nullopt;
  }
  std::map<std::string, std::string, std::less<>> params;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& expected = m_segments[i];
    if (expected.parameter) {
      // Decoded only after the split, so an encoded slash stays inside its value. Fixed segments
      // are compared as they stand, without decoding.
      params[expected.text] = percentDecode(segments[i]);
    } else if (segments[i] != expected.text) {
      return std::nullopt;
    }
  }
  return params;
}

void RouteTable::add(std::string name, std::string pattern, RouteFactory factory) {
  if (!factory) {
    throw std::invalid_argument("The route " + name + " has no page");
  }
  RoutePattern parsed(std::move(pattern));
  for (const Route& route : m_routes) {
    // Only equal texts clash. Patterns that differ just in a parameter's name are both accepted,
    // and the one added first wins.
    if (route.name == name || route.pattern.text() == parsed.text()) {
      throw std::invalid_argument("The route " + name + " (" + parsed.text() +
                                  ") is registered already");
    }
  }
  m_routes.push_back(Route{std::move(name), std::move(parsed), std::move(factory)});
}

std::optional<RouteMatch> RouteTable::match(std::string_view location) const {
  Location parsed = parseLocation(location);
  // Registration order decides: a fixed path must be added before a parameter pattern of the same
  // length that would also take it.
  for (const Route& route : m_routes) {
    if (auto params = route.pattern.match(parsed.path)) {
      return RouteMatch{route.name, std::string(location), std::move(parsed), std::move(*params)};
    }
  }
  return std::nullopt;
}

const RouteFactory& RouteTable::factory(const RouteMatch& match) const {
  for (const Route& route : m_routes) {
    // Names are unique in the table, so the first hit is the only one.
    if (route.name == match.name) {
      return route.factory;
    }
  }
  throw std::invalid_argument("No route is named " + match.name);
}

}  // namespace qm::pages
