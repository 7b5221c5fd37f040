#pragma once

#include <functional>

#include "engine/serveraddress.h"
#include "state/provider.h"
#include "state/ref.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::model {
struct SettingsModel;
}  // namespace qm::model

namespace qm::state {
class ProviderContainer;
}  // namespace qm::state

namespace qm::engine {

// Whether a server on this machine accepts connections at the endpoint, asked without loading
// the network support. Start-up gives the platform's; without one every such server counts as
// listening, and the sync chain finds out for itself.
using LoopbackListening = std::function<bool(const LoopbackEndpoint&)>;
inline const state::Provider<LoopbackListening> loopbackListeningProvider{
    "loopbackListeningProvider", [](state::Ref&) { return LoopbackListening(); }};

// Whether the profile talks to anything outside the program: a sync account (both the sync and
// the account server rows hold an address, as the rows seeded at creation do) or an inference
// server other than the built-in one. Without either, the sync chain is not started, so the network
// support, the credential store and the connectivity watch are never loaded.
//
// A device not yet registered whose sync server is on this machine makes its registration attempt
// here: when nothing listens there, the attempt is refused at once, as the chain's own request
// would be, and nothing needs loading this run; the next start tries again.
bool profileUsesNetwork(data::AppDatabase& database, const model::SettingsModel& settings,
                        const LoopbackListening& listening = {});
// The same for the run's database, settings and platform.
bool profileUsesNetwork(state::ProviderContainer& container);

}  // namespace qm::engine
