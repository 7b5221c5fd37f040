/*
 * Attaches children to top-level items in two passes: the first groups copies of the items by
 * parent id, the second replaces each parentless item that has a group. The idOf, parentOf and
 * withSubs overloads let one template serve both item types.
 */
#include "model/nestsubitems.h"

#include <optional>
#include <unordered_map>
#include <utility>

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

// The items as they came, in place: the list of a long day is moved through, not copied.
template <typename Item>
std::vector<Item> nest(std::vector<Item> items) {
  // The copies are taken before an item is replaced. With A, B (parent A) and C (parent B), A gets
  // B, while C's group is never used because B itself has a parent.
  std::unordered_map<UuidBytes, std::vector<Item>> childrenOf;
  for (const Item& item : items) {
    if (const auto parent = parentOf(item)) {
      childrenOf[*parent].push_back(item);
    }
  }
  if (childrenOf.empty()) {
    return items;
  }
  for (Item& item : items) {
    const auto id = idOf(item);
    const auto children = id && !parentOf(item) ? childrenOf.find(*id) : childrenOf.end();
    if (children != childrenOf.end()) {
      // The group is copied, not moved out, so a second item with the same id gets the same
      // children.
      item = withSubs(item, children->second);
    }
  }
  return items;
}

}  // namespace

std::vector<Plan> nestSubItems(std::vector<Plan> plans) {
  return nest(std::move(plans));
}

std::vector<TaskWrapper> nestSubItems(std::vector<TaskWrapper> items) {
  return nest(std::move(items));
}

}  // namespace qm::model
