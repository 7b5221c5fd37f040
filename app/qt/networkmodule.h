#pragma once

#include <string_view>

#include "app/qt/qthttptransport.h"
#include "engine/connectivity.h"
#include "engine/credentialstore.h"
#include "model/logger.h"

namespace qm::app {

// The HTTP transport is built into a module of its own, loaded on the first request: Qt Network
// and what it pulls in (Kerberos, proxy look-up) would otherwise be loaded before the first
// frame, and most runs never send a request. The program and the module are built together, so
// the entry point passes C++ types.
inline constexpr const char* kNetworkModuleFile = "quillmor_network.so";
inline constexpr const char* kNetworkModuleEntry = "quillmorCreateHttpTransport";

// The module logs through the program's log function, so its messages reach the program's sink.
using NetworkModuleLog = void (*)(model::LogLevel level, std::string_view message);

// A new transport the caller owns, or null when it could not be made.
using NetworkModuleEntry = engine::HttpTransport* (*)(model::Scheduler& scheduler,
                                                      const QtHttpTransportOptions& options,
                                                      NetworkModuleLog log);

// The sync client's platform parts live in the module too: the credential store over the
// desktop's credential service, and the network information of Qt Network. Each entry gives a
// new object the caller owns, or null.
inline constexpr const char* kCredentialStoreEntry = "quillmorCreateCredentialStore";
using CredentialStoreEntry = engine::CredentialStore* (*)(model::Scheduler& scheduler,
                                                          NetworkModuleLog log);
inline constexpr const char* kConnectivityEntry = "quillmorCreateConnectivitySource";
using ConnectivityEntry = engine::ConnectivitySource* (*)(NetworkModuleLog log);

}  // namespace qm::app
