#pragma once

#include <optional>
#include <string>

#include "model/serverconfig.h"
#include "model/settingsmodel.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::pages {

// The draft of an open settings page while the language changes: the window makes every page
// anew in the new language, and the page that replaces this one takes the draft over, so that
// what was typed and not yet saved is not lost.
// Where the user was on the page: the list's scroll position and the control with the focus,
// named by its object name and its place among the page's widgets of that name (none when the
// focus was elsewhere).
struct SettingsPagePlace {
  int scroll = 0;
  std::string focusedName;
  int focusedIndex = -1;
  friend bool operator==(const SettingsPagePlace&, const SettingsPagePlace&) = default;
};

struct SettingsDraftCarry {
  model::SettingsModel initial;
  model::SettingsModel draft;
  model::ServerConfig initialServerConfig;
  model::ServerConfig serverConfig;
  // The page made anew goes back there instead of to its top.
  std::optional<SettingsPagePlace> place{};
  friend bool operator==(const SettingsDraftCarry&, const SettingsDraftCarry&) = default;
};

class SettingsDraftCarryNotifier : public state::Notifier<std::optional<SettingsDraftCarry>> {
 public:
  std::optional<SettingsDraftCarry> build(state::Ref&) override { return std::nullopt; }
  void hold(SettingsDraftCarry carry) { setState(std::move(carry)); }
  void clear() { setState(std::nullopt); }
};

// Held only for the moment of a language change: set before it, cleared by the page that takes
// it over or, when no page does, on the turn after the window has followed the change.
inline const state::NotifierProvider<SettingsDraftCarryNotifier> settingsDraftCarryProvider{
    "settingsDraftCarryProvider"};

}  // namespace qm::pages
