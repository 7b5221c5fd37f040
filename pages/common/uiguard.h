#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// "Error: " (or "错误: ") followed by the failure's message: what a page shows for a failure.
std::string failureText(const services::AppLocalizations& texts, const std::exception_ptr& error);

// Runs the action at a boundary of the UI (a slot, an event handler, a dialog's answer). A
// failure is logged with the context and handed to onFailure; nothing is thrown from here, not
// even by onFailure.
void runGuarded(std::string_view context, const std::function<void()>& action,
                const std::function<void(std::exception_ptr)>& onFailure = {}) noexcept;

}  // namespace qm::pages
