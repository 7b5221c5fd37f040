// The entry point of the network module; everything else in the module is hidden.
#include "app/qt/networkmodule.h"

#include <exception>
#include <type_traits>

#include "app/qt/keychaincredentialstore.h"
#include "app/qt/qtconnectivitysource.h"

namespace {

qm::app::NetworkModuleLog programLog = nullptr;

}  // namespace

// The module's own copy of the core's log hook, handing every message to the program.
namespace qm::model {

void log(LogLevel level, std::string_view message) {
  if (programLog != nullptr) {
    programLog(level, message);
  }
}

}  // namespace qm::model

extern "C" __attribute__((visibility("default"))) qm::engine::HttpTransport*
quillmorCreateHttpTransport(qm::model::Scheduler& scheduler,
                            const qm::app::QtHttpTransportOptions& options,
                            qm::app::NetworkModuleLog log) {
  programLog = log;
  try {
    return new qm::app::QtHttpTransport(scheduler, options);
  } catch (const std::exception&) {
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) qm::engine::CredentialStore*
quillmorCreateCredentialStore(qm::model::Scheduler& scheduler, qm::app::NetworkModuleLog log) {
  programLog = log;
  try {
    return new qm::app::KeychainCredentialStore(scheduler);
  } catch (const std::exception&) {
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) qm::engine::ConnectivitySource*
quillmorCreateConnectivitySource(qm::app::NetworkModuleLog log) {
  programLog = log;
  try {
    return new qm::app::QtConnectivitySource();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The entry points must keep the types the program looks them up by.
static_assert(std::is_same_v<decltype(&quillmorCreateHttpTransport), qm::app::NetworkModuleEntry>);
static_assert(
    std::is_same_v<decltype(&quillmorCreateCredentialStore), qm::app::CredentialStoreEntry>);
static_assert(
    std::is_same_v<decltype(&quillmorCreateConnectivitySource), qm::app::ConnectivityEntry>);
