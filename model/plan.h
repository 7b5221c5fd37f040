#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/linkmodel.h"
#include "model/planmodel.h"
#include "model/syncmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct PlanChanges;

// A stored plan: its definition with identity, order key, links, category, zone and sync data,
// and, when a caller attaches them, its child plans.
struct Plan {
  PlanModel model{};
  UuidBytes uuid{};
  std::int64_t seq = 0;
  LinkModel link{};
  bool deleted = false;
  std::optional<DateTime> updatedAt{};
  DateTime createdAt{};
  std::optional<UuidBytes> category{};
  std::optional<std::string> timezone{};
  SyncModel sync{};
  std::optional<std::int64_t> numberOfSubs{};
  std::optional<std::vector<Plan>> subs{};

  // A plan not stored yet: not deleted, the initial sync state, no update time, zone or subs.
  static Plan create(PlanModel model, UuidBytes uuid = UuidBytes::zero(), std::int64_t seq = 0,
                     std::optional<UuidBytes> parentId = std::nullopt,
                     std::optional<UuidBytes> progressId = std::nullopt,
                     DateTime createdAt = DateTime(),
                     std::optional<UuidBytes> category = std::nullopt);

  std::string behavior() const { return model.behavior(); }

  // The plan with the child list attached and numberOfSubs set to its length.
  Plan copyWithSubs(std::vector<Plan> children) const;

  // The twelve keys in field order; none as JSON null, a missing category as the text "null".
  Json toJson() const;

  friend bool operator==(const Plan&, const Plan&);
  std::size_t hash() const;
  std::string toString() const;
  Plan copyWith(const PlanChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const Plan& value) {
    return out << value.toString();
  }
};

struct PlanChanges {
  std::optional<PlanModel> model{};
  std::optional<UuidBytes> uuid{};
  std::optional<std::int64_t> seq{};
  std::optional<LinkModel> link{};
  std::optional<bool> deleted{};
  Update<DateTime> updatedAt{};
  std::optional<DateTime> createdAt{};
  Update<UuidBytes> category{};
  Update<std::string> timezone{};
  std::optional<SyncModel> sync{};
  Update<std::int64_t> numberOfSubs{};
  Update<std::vector<Plan>> subs{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::Plan> {
  std::size_t operator()(const qm::model::Plan& value) const noexcept { return value.hash(); }
};
