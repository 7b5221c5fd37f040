#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/uuidbytes.h"
#include "pages/common/routetable.h"

namespace qm::model {
enum class ProgressDebtMode;
}

// The routes of the application by name and path. A page registers its factory under its
// route in the application's route list; these are the names and patterns it uses, and the
// readers of the routes' parameters.
namespace qm::pages::routes {

inline constexpr std::string_view kHomeName = "home";
inline constexpr std::string_view kHome = "/";
inline constexpr std::string_view kMyTaskName = "myTask";
inline constexpr std::string_view kMyTask = "/my-task";
inline constexpr std::string_view kSearchName = "search";
inline constexpr std::string_view kSearch = "/search";
inline constexpr std::string_view kPlansName = "plans";
inline constexpr std::string_view kPlans = "/plans";
inline constexpr std::string_view kCategoryName = "category";
inline constexpr std::string_view kCategory = "/category/:categoryId";
inline constexpr std::string_view kPlanEditName = "planEdit";
inline constexpr std::string_view kPlanEdit = "/plan/:planPk/edit";
inline constexpr std::string_view kProgressName = "progress";
inline constexpr std::string_view kProgress = "/progress";
inline constexpr std::string_view kProgressEditName = "progressEdit";
inline constexpr std::string_view kProgressEdit = "/progress/:progressId";
inline constexpr std::string_view kProgressLogsName = "progressLogs";
inline constexpr std::string_view kProgressLogs = "/progress/:progressId/logs";
inline constexpr std::string_view kSettingsName = "settings";
inline constexpr std::string_view kSettings = "/settings";
inline constexpr std::string_view kLicenseName = "license";
inline constexpr std::string_view kLicense = "/settings/license";

// Locations with ids, each id in its route form (22 characters of URL-safe base64).
std::string categoryLocation(const model::UuidBytes& category);
std::string planEditLocation(const model::UuidBytes& plan);
std::string progressEditLocation(const model::UuidBytes& account);
// The query names the mode by its column text ("custom_int") and the unit when there is one.
std::string progressLogsLocation(const model::UuidBytes& account, model::ProgressDebtMode mode,
                                 const std::optional<std::string>& unit);

// The id of a path parameter; none when the parameter is missing or is not the route form of a
// 16-byte id, which the routes show as their not-found page.
std::optional<model::UuidBytes> idParameter(const RouteMatch& match, std::string_view name);

struct ProgressLogsArguments {
  std::optional<model::UuidBytes> account;
  model::ProgressDebtMode mode;
  std::optional<std::string> unit;
};

// "mode" is "time" (also when absent or unknown), "custom_int", "custom_float" or "count";
// "unit" is passed as it is, none when absent.
ProgressLogsArguments progressLogsArguments(const RouteMatch& match);

}  // namespace qm::pages::routes
