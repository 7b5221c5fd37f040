#pragma once

#include <exception>
#include <string>

namespace qm::services {

class AppLocalizations;

// The message of a failure in the language shown: a model::BilingualError's Chinese text while
// Chinese is shown (when it has one), else what(); "Unknown error" for what is no exception.
std::string errorMessage(const std::exception_ptr& error, const AppLocalizations& texts);

}  // namespace qm::services
