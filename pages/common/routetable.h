#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/common/location.h"

class QWidget;

namespace qm::pages {

struct RouteContext;

// A location matched to a route: the route's name, the decoded path parameters and the query.
struct RouteMatch {
  std::string name;
  std::string location;
  Location parsed;
  std::map<std::string, std::string, std::less<>> params;

  std::optional<std::string> param(std::string_view name) const;
};

// Makes the page of a route. It may throw; the window then shows the failure instead.
using RouteFactory = std::function<QWidget*(RouteContext&, const RouteMatch&)>;

// A path pattern with ":name" segments: "/progress/:progressId/logs". A parameter segment takes
// any one non-empty segment, percent-decoded; empty segments (doubled or trailing "/") are not
// counted, so "/plans/" is "/plans".
class RoutePattern {
 public:
  // Throws std::invalid_argument for a pattern that does not start with "/" or has a ":" with
  // no name.
  explicit RoutePattern(std::string pattern);

  std::optional<std::map<std::string, std::string, std::less<>>> match(std::string_view path) const;
  const std::string& text() const { return m_text; }

 private:
  struct Segment {
    bool parameter = false;
    std::string text;
  };

  std::string m_text;
  std::vector<Segment> m_segments;
};

// The routes that have a page, in the order they were added: the first that matches wins. Only
// routes whose page exists are added, so what has no page yet matches nothing and leads to the
// window's own not-found page.
class RouteTable {
 public:
  // Throws std::invalid_argument when the name or the pattern is taken already, or the factory
  // is empty.
  void add(std::string name, std::string pattern, RouteFactory factory);

  std::optional<RouteMatch> match(std::string_view location) const;
  // Whether a location leads to a page.
  bool hasPage(std::string_view location) const { return match(location).has_value(); }
  // The factory of a matched route.
  const RouteFactory& factory(const RouteMatch& match) const;

  std::size_t size() const { return m_routes.size(); }

 private:
  struct Route {
    std::string name;
    RoutePattern pattern;
    RouteFactory factory;
  };
  std::vector<Route> m_routes;
};

}  // namespace qm::pages
