/*
 * Builds locations by filling an id into a route pattern, and reads ids and query values back out
 * of a matched route. Writers and readers agree only through the shared names: the parameter names
 * in the patterns and the query keys "mode" and "unit".
 */
#include "pages/common/routepaths.h"

#include <exception>
#include <utility>
#include <vector>

#include "model/enums.h"

namespace qm::pages::routes {
namespace {

// The pattern with its one ":name" segment replaced.
std::string withParameter(std::string_view pattern, std::string_view value) {
  // The pattern must contain a colon, else replace throws std::out_of_range. In
  // "/progress/:progressId/logs" the colon is at 10 and the next slash at 21, so 11 characters
  // give way to the value; a parameter at the end runs to the end of the text.
  std::string out(pattern);
  const std::size_t colon = out.find(':');
  std::size_t end = out.find('/', colon);
  if (end == std::string::npos) {
    end = out.size();
  }
  out.replace(colon, end - colon, value);
  return out;
}

}  // namespace

std::string categoryLocation(const model::UuidBytes& category) {
  return withParameter(kCategory, category.toRouteId());
}

std::string planEditLocation(const model::UuidBytes& plan) {
  return withParameter(kPlanEdit, plan.toRouteId());
}

std::string progressEditLocation(const model::UuidBytes& account) {
  return withParameter(kProgressEdit, account.toRouteId());
}

std::string progressLogsLocation(const model::UuidBytes& account, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit) {
  std::vector<std::pair<std::string, std::string>> query{
      {"mode", std::string(model::progressDebtModeToColumn(mode))}};
  // A unit that is set but empty is still written, as only an absent one is left out.
  if (unit) {
    query.emplace_back("unit", *unit);
  }
  return locationText(withParameter(kProgressLogs, account.toRouteId()), query);
}

std::optional<model::UuidBytes> idParameter(const RouteMatch& match, std::string_view name) {
  const std::optional<std::string> text = match.param(name);
  if (!text) {
    return std::nullopt;
  }
  try {
    return model::UuidBytes::fromRouteId(*text);
  } catch (const std::exception&) {
    // Not the route form of a 16-byte id: a location typed or kept from elsewhere.
    return std::nullopt;
  }
}

ProgressLogsArguments progressLogsArguments(const RouteMatch& match) {
  const std::optional<std::string> mode = match.parsed.queryValue("mode");
  // An unreadable id leaves account empty instead of failing, while the mode and unit are still
  // read.
  return ProgressLogsArguments{
      idParameter(match, "progressId"),
      mode ? model::progressDebtModeFromColumn(*mode).value_or(model::ProgressDebtMode::time)
           : model::ProgressDebtMode::time,
      match.parsed.queryValue("unit")};
}

}  // namespace qm::pages::routes
