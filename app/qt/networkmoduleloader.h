#pragma once

#include <QtGlobal>
#include <filesystem>
#include <string>

namespace qm::app {

// An entry point of the network module (see networkmodule.h), which is loaded on first use and
// stays loaded; null with the reason (also logged) when the module or the entry is missing.
QFunctionPointer resolveNetworkModuleEntry(const std::filesystem::path& modulePath,
                                           const char* entry, std::string& error);

}  // namespace qm::app
