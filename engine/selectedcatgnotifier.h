#pragma once

#include <optional>
#include <utility>

#include "model/plancatg.h"
#include "state/notifier.h"
#include "state/ref.h"

namespace qm::engine {

// The category the plans page shows, none for the overview. The navigation menu sets it before
// it opens a category and clears it before it opens the overview.
class SelectedCatgNotifier : public state::Notifier<std::optional<model::PlanCatg>> {
 public:
  std::optional<model::PlanCatg> build(state::Ref&) override { return std::nullopt; }

  void set(std::optional<model::PlanCatg> category) { setState(std::move(category)); }
  void clear() { setState(std::nullopt); }
};

}  // namespace qm::engine
