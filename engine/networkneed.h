#pragma once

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

// Whether the profile talks to anything outside the program: a sync account (this device is
// registered, or the sync or account server row holds an address other than the one seeded at
// creation) or an inference server other than the built-in one. Without either, the sync chain
// is not started, so the network support, the credential store and the connectivity watch are
// never loaded.
bool profileUsesNetwork(data::AppDatabase& database, const model::SettingsModel& settings);
// The same for the run's database and settings.
bool profileUsesNetwork(state::ProviderContainer& container);

}  // namespace qm::engine
