/*
 * Keeps a plan's draft in two places: the edited model sits in the base class behind value() and
 * setValue(), while the received plan, category and links are members here. state() joins both for
 * the plan operations that build the stored plan or the copy. The setters for style and
 * description copy the whole model, change the copy and hand it back through setValue().
 * hasChanges() measures the draft against m_plan, which markSaved() replaces after a save.
 */
#include "engine/planeditcontroller.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/planoperations.h"
#include "model/textmatch.h"

namespace qm::engine {
namespace {

// Reduces the category to its uuid, so that hasChanges can compare it with the plan's own: none
// equals none, and a different name under the same uuid is no change.
std::optional<model::UuidBytes> uuidOf(const std::optional<model::PlanCatg>& category) {
  if (!category) {
    return std::nullopt;
  }
  return category->uuid;
}

// What the editor shows for a description that is neither one text nor a list of texts.
constexpr std::string_view kErrorBehavior = "error behavior";

std::string itemText(const model::Json& item) {
  return item.is_string() ? item.get<std::string>() : item.dump();
}

}  // namespace

// The base copies plan.model before plan is moved from, and the links are read from m_plan because
// plan is spent by then. This relies on m_plan being declared ahead of the link members.
PlanEditController::PlanEditController(model::Plan plan,
                                       std::optional<model::PlanCatg> selectedCategory)
    : DraftController(plan.model),
      m_plan(std::move(plan)),
      m_selectedCategory(std::move(selectedCategory)),
      m_parentId(m_plan.link.parentId),
      m_progressId(m_plan.link.progressId) {}

// The links and model come from the state's own fields, not from state.plan, so a state that
// already holds edits reports changes from the start.
PlanEditController::PlanEditController(const PlanEditorState& state)
    : DraftController(state.model),
      m_plan(state.plan),
      m_selectedCategory(state.selectedCategory),
      m_parentId(state.parentId),
      m_progressId(state.progressId) {}

PlanEditorState PlanEditController::state() const {
  return PlanEditorState{
      .plan = m_plan,
      .selectedCategory = m_selectedCategory,
      .parentId = m_parentId,
      .progressId = m_progressId,
      .model = value(),
  };
}

void PlanEditController::setSelectedCategory(std::optional<model::PlanCatg> category) {
  if (category == m_selectedCategory) {
    return;
  }
  m_selectedCategory = std::move(category);
  notifyListeners();
}

void PlanEditController::setLink(const std::optional<model::LinkModel>& link) {
  m_parentId = link ? link->parentId : std::nullopt;
  m_progressId = link ? link->progressId : std::nullopt;
  notifyListeners();
}

void PlanEditController::setStyle(std::optional<model::StyleModel> style) {
  model::PlanModel next = value();
  next.style = std::move(style);
  setValue(std::move(next));
}

bool PlanEditController::isDescList() const {
  const model::Json& desc = value().desc.json();
  return desc.is_array() && std::all_of(desc.begin(), desc.end(),
                                        [](const model::Json& item) { return item.is_string(); });
}

std::string PlanEditController::singleDesc() const {
  const model::Json& desc = value().desc.json();
  return desc.is_string() ? desc.get<std::string>() : std::string(kErrorBehavior);
}

bool PlanEditController::isSingleDesc() const {
  return value().desc.json().is_string();
}

// For a list, singleDesc shows only a placeholder; without this guard, text typed over it would
// replace the whole list.
void PlanEditController::setSingleDesc(std::string text) {
  if (!isSingleDesc()) {
    return;
  }
  model::PlanModel next = value();
  next.desc = model::Json(std::move(text));
  setValue(std::move(next));
}

// Wider than isDescList: an array with other items is still listed, each such item as its JSON
// text, so ["a", 1] gives "a" and "1".
std::vector<std::string> PlanEditController::descLines() const {
  const model::Json& desc = value().desc.json();
  if (!desc.is_array()) {
    return {std::string(kErrorBehavior)};
  }
  std::vector<std::string> lines;
  lines.reserve(desc.size());
  for (const model::Json& item : desc) {
    lines.push_back(itemText(item));
  }
  return lines;
}

std::string PlanEditController::descText() const {
  if (!isDescList()) {
    return singleDesc();
  }
  std::string text;
  // A flag rather than a test for empty text, because the first item may itself be empty: ["",
  // "a"] must give "\na".
  bool first = true;
  for (const std::string& line : descLines()) {
    if (!first) {
      text += '\n';
    }
    first = false;
    text += line;
  }
  return text;
}

// Toggling twice does not restore a longer list: ["a", "b"] becomes "a\nb", then the one-item list
// ["a\nb"].
void PlanEditController::toggleDescMode() {
  model::PlanModel next = value();
  if (isDescList()) {
    next.desc = model::Json(descText());
    next.index = std::nullopt;
  } else if (next.desc.json().is_string()) {
    next.desc = model::Json::array({next.desc.json()});
  } else {
    return;
  }
  setValue(std::move(next));
}

void PlanEditController::setDescFromLines(std::string_view text) {
  setValue(withDescFromLines(text));
}

model::PlanModel PlanEditController::withDescFromLines(std::string_view text) const {
  model::Json lines = model::Json::array();
  std::size_t start = 0;
  // A missing newline makes find return npos, which min clamps to the text's size, so the last
  // line is taken and the next start lies past the end. "a\n\n b" yields "a", an empty line that
  // is dropped, and "b"; a blank text yields an empty list.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = model::trimWhiteSpace(text.substr(start, end - start));
    if (!line.empty()) {
      lines.push_back(std::string(line));
    }
    start = end + 1;
  }
  model::PlanModel next = value();
  next.desc = std::move(lines);
  return next;
}

// Listeners are not told; the new list takes effect at the next validate(). Until it is set, only
// the plan itself is refused as parent.
void PlanEditController::setSubPlans(std::vector<model::UuidBytes> subPlans) {
  m_subPlans = std::move(subPlans);
}

std::vector<std::string> PlanEditController::validate() const {
  std::vector<std::string> messages = value().validate();
  if (m_parentId && (*m_parentId == m_plan.uuid || std::find(m_subPlans.begin(), m_subPlans.end(),
                                                             *m_parentId) != m_subPlans.end())) {
    messages.emplace_back(kParentCycleMessage);
  }
  return messages;
}

model::Plan PlanEditController::toPlan() const {
  // The namespace is needed here and in categoryChanged: inside the class the bare name finds the
  // member, which takes no argument.
  return engine::toPlan(state());
}

bool PlanEditController::categoryChanged() const {
  return engine::categoryChanged(state());
}

// Undoing an edit by hand brings this back to false, since values are compared and no flag is
// kept. For the links, none and an all-zero id count as different.
bool PlanEditController::hasChanges() const {
  if (!(value() == m_plan.model)) {
    return true;
  }
  if (uuidOf(m_selectedCategory) != m_plan.category) {
    return true;
  }
  if (m_parentId != m_plan.link.parentId) {
    return true;
  }
  return m_progressId != m_plan.link.progressId;
}

std::unique_ptr<PlanEditController> PlanEditController::forCopy() const {
  return std::make_unique<PlanEditController>(planForCopy(state()));
}

void PlanEditController::markSaved() {
  // Must be asked before m_plan is replaced, because the answer compares the draft with the old
  // plan. toPlan() also reads the old m_plan through state(), and listeners hear of it only once
  // both baselines are new.
  const bool changed = hasChanges();
  m_plan = toPlan();
  rebaseInitial();
  if (changed) {
    notifyListeners();
  }
}

}  // namespace qm::engine
