#include "model/nestsubitems.h"

#include <optional>
#include <unordered_map>

namespace qm::model {

namespace {

std::optional<UuidBytes> idOf(const Plan& plan) {
  return plan.uuid;
}
std::optional<UuidBytes> parentOf(const Plan& plan) {
  return plan.link.parentId;
}
Plan withSubs(const Plan& plan, std::vector<Plan> subs) {
  return plan.copyWithSubs(std::move(subs));
}

std::optional<UuidBytes> idOf(const TaskWrapper& item) {
  return item.uuidOrNone();
}
std::optional<UuidBytes> parentOf(const TaskWrapper& item) {
  return item.parentId();
}
TaskWrapper withSubs(const TaskWrapper& item, std::vector<TaskWrapper> subs) {
  return item.copyWithSubs(std::move(subs));
}

template <typename Item>
std::vector<Item> nest(const std::vector<Item>& items) {
  std::unordered_map<UuidBytes, std::vector<Item>> childrenOf;
  for (const Item& item : items) {
    if (const auto parent = parentOf(item)) {
      childrenOf[*parent].push_back(item);
    }
  }
  if (childrenOf.empty()) {
    return items;
  }
  std::vector<Item> nested;
  nested.reserve(items.size());
  for (const Item& item : items) {
    const auto id = idOf(item);
    const auto children = id && !parentOf(item) ? childrenOf.find(*id) : childrenOf.end();
    if (children == childrenOf.end()) {
      nested.push_back(item);
    } else {
      nested.push_back(withSubs(item, children->second));
    }
  }
  return nested;
}

}  // namespace

std::vector<Plan> nestSubItems(const std::vector<Plan>& plans) {
  return nest(plans);
}

std::vector<TaskWrapper> nestSubItems(const std::vector<TaskWrapper>& items) {
  return nest(items);
}

}  // namespace qm::model
