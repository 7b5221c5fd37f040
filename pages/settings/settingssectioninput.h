#pragma once

#include <functional>
#include <string_view>

#include "pages/common/pagecontext.h"

namespace qm::engine {
class SettingsEditController;
}

namespace qm::pages {

struct RouteContext;
struct SettingsDraftCarry;

// Runs the choice of a setting that is saved at once; a failure to store it is shown as an error
// snackbar (the choice stays in force for this run).
void reportSettingFailure(const PageContext& context, std::string_view what,
                          const std::function<void()>& action);

// What every section of the settings page works with: the page's route context and its draft.
struct SettingsSectionInput {
  RouteContext& context;
  engine::SettingsEditController& controller;
  // Notes in the carry where the user is on the page, before the language change remakes it.
  std::function<void(SettingsDraftCarry&)> notePlace;
};

}  // namespace qm::pages
