/*
 * Builds sample model objects with predictable ids and a fixture whose state container reads
 * settings from memory and progress accounts from a stream. Settings are saved during construction
 * and the container is made on first use, so providers start from the stored values. A test then
 * feeds the stream to make accounts appear.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/providers.h"
#include "model/jsonread.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/progressdebtmodel.h"
#include "model/ptask.h"
#include "model/settingsmodel.h"
#include "model/stream.h"
#include "model/task.h"
#include "model/uuidbytes.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/support/memorypreferences.h"

namespace qm::test {

// Different numbers give different ids: uuidOf(3) is 01, fourteen zero bytes, then 03. The leading
// 01 keeps even uuidOf(0) from being all zeros.
inline model::UuidBytes uuidOf(std::uint8_t n) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[15] = n;
  bytes[0] = 0x01;
  return model::UuidBytes(bytes);
}

// The number sets both the id and the sequence, so accounts made with rising numbers also have
// rising sequence values.
inline model::ProgressDebtModel account(std::uint8_t n, std::string name) {
  model::ProgressDebtModel value;
  value.uuid = uuidOf(n);
  value.name = std::move(name);
  value.seq = n;
  return value;
}

// Carries the id uuidOf(90), the one ptask() below refers to as its plan.
inline model::Plan plan(std::optional<model::UuidBytes> parent = std::nullopt,
                        std::optional<model::UuidBytes> progress = std::nullopt,
                        std::optional<model::StyleModel> style = std::nullopt) {
  auto planModel = model::PlanModel::create(model::Json("Read a chapter"));
  planModel.style = std::move(style);
  return model::Plan::create(std::move(planModel), uuidOf(90), 40, parent, progress);
}

// Each call gives the same id, so a test that needs two distinct tasks must change one. The link
// is set even when both of its ids are absent.
inline model::Task task(std::optional<model::UuidBytes> parent = std::nullopt,
                        std::optional<model::UuidBytes> progress = std::nullopt,
                        std::optional<model::StyleModel> style = std::nullopt) {
  model::Task value;
  value.uuid = uuidOf(80);
  value.content = "Buy milk";
  value.link = model::LinkModel{.parentId = parent, .progressId = progress};
  value.style = std::move(style);
  return value;
}

// Unlike task(), it leaves the link untouched when no parent is given.
inline model::PTask ptask(std::optional<model::UuidBytes> parent = std::nullopt) {
  model::PTask value;
  value.uuid = uuidOf(70);
  value.planPk = uuidOf(90);
  value.content = "Water the plants";
  if (parent) {
    value.link = model::LinkModel{.parentId = parent, .progressId = std::nullopt};
  }
  return value;
}

// A page fixture with a state container as start-up makes one, over settings kept in memory;
// the progress accounts come from a stream the test feeds.
struct SectionFixture : PageFixture {
  explicit SectionFixture(std::string_view locale = "en",
                          model::SettingsModel stored = model::SettingsModel{})
      : PageFixture(locale) {
    services::SettingsRepository(preferences).save(stored);
  }

  // Creates the container on the first call and returns the same one afterwards, so extra
  // overrides count only on that first call. The reference stays valid as long as the fixture
  // lives.
  state::ProviderContainer& container(std::vector<state::Override> extra = {}) {
    if (!m_container) {
      std::vector<state::Override> overrides{
          services::sharedPreferencesProvider.overrideWithValue(preferences),
          engine::pgrsProvider.overrideWith(
              [accounts = accounts](state::Ref&) { return accounts.stream(); }),
      };
      for (auto& more : extra) {
        overrides.push_back(std::move(more));
      }
      m_container = std::make_unique<state::ProviderContainer>(scheduler, std::move(overrides));
    }
    return *m_container;
  }

  std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
  model::StreamController<std::vector<model::ProgressDebtModel>> accounts;

 private:
  // Declared last, so it is destroyed before the preferences and the stream its providers use.
  std::unique_ptr<state::ProviderContainer> m_container;
};

}  // namespace qm::test
