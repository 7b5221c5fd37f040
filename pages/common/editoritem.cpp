/*
 * Wraps each of three edit controllers in an EditorItem, a bundle of closures, so that code
 * working on the item needs no knowledge of the concrete controller class. The closures ask or
 * change the controller at the time they are called, while the draft type is read once, when the
 * item is made. They hold a plain pointer and own nothing.
 */
#include "pages/common/editoritem.h"

#include "engine/planeditcontroller.h"
#include "engine/ptaskeditcontroller.h"
#include "engine/taskeditcontroller.h"

namespace qm::pages {

EditorItem editorItemOf(engine::PlanEditController& controller) {
  engine::PlanEditController* c = &controller;
  return EditorItem{
      .notifier = c,
      .draftType = c->draftType(),
      .parentId = [c] { return c->parentId(); },
      .progressId = [c] { return c->progressId(); },
      .style = [c] { return c->style(); },
      .setStyle = [c](std::optional<model::StyleModel> style) { c->setStyle(std::move(style)); },
      .setLink = [c](const std::optional<model::LinkModel>& link) { c->setLink(link); },
  };
}

EditorItem editorItemOf(engine::TaskEditController& controller) {
  engine::TaskEditController* c = &controller;
  return EditorItem{
      .notifier = c,
      .draftType = c->draftType(),
      .parentId = [c] { return c->parentId(); },
      .progressId = [c] { return c->value().link.progressId; },
      .style = [c] { return c->style(); },
      .setStyle = [c](std::optional<model::StyleModel> style) { c->setStyle(std::move(style)); },
      .setLink = [c](const std::optional<model::LinkModel>& link) { c->setLink(link); },
  };
}

// The style and link functions stay empty, so a caller must test them first: calling an empty
// std::function throws.
EditorItem editorItemOf(engine::PTaskEditController& controller) {
  engine::PTaskEditController* c = &controller;
  return EditorItem{
      .notifier = c,
      .draftType = c->draftType(),
      .parentId = [c] { return c->parentId(); },
      .progressId = [c]() -> std::optional<model::UuidBytes> {
        // The link itself is optional here: no link and a link without a progress both give
        // nullopt.
        const auto& link = c->value().link;
        return link ? link->progressId : std::nullopt;
      },
      .style = {},
      .setStyle = {},
      .setLink = {},
  };
}

}  // namespace qm::pages
