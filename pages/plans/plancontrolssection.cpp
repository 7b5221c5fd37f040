/*
 * Shows a part of the plan draft as rows and writes each change back through the controller. A
 * row's callback copies the controller's current model, changes one field and sets the whole
 * model, so the other fields keep their latest values. The controller's listener runs refresh(),
 * which fills all the rows from the draft. The callbacks hold the controller by pointer or
 * reference, so it must outlive the section.
 */
#include "pages/plans/plancontrolssection.h"

#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/plandraftedits.h"
#include "engine/planeditcontroller.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/tageditor.h"
#include "pages/common/uimetrics.h"
#include "pages/plans/controlrow.h"
#include "pages/plans/planediticons.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

using Count = std::optional<std::int64_t> model::PlanModel::*;
using Conditions = std::optional<std::vector<std::string>> model::PlanModel::*;

// A count's row: Reset clears the field, a step moves it from its value (0 without one).
ControlRow::Change stepOf(engine::PlanEditController& controller, Count field) {
  // The reference captured here is bound to the caller's controller, not to this function's
  // parameter, so the callback stays valid after the return. The member pointer lets one function
  // serve both count fields.
  return [&controller, field](std::optional<int> step) {
    model::PlanModel next = controller.value();
    // A call without a step stores no value at all, which is not the same as 0. The old count is
    // read from the fresh copy, so two quick steps add up instead of both starting from the count
    // last drawn.
    next.*field =
        step ? std::optional<std::int64_t>(engine::steppedCount(next.*field, *step)) : std::nullopt;
    controller.setValue(std::move(next));
  };
}

// Makes the editor for one condition list, with one callback that adds a text and one that removes
// it. The field says which of the model's four lists they change, so the callbacks need no
// knowledge of the others. The editor starts without tags; refresh() fills it.
TagEditor* conditionEditor(PageContext context, engine::PlanEditController& controller,
                           const std::string& title, Icon icon, Conditions field,
                           const char* objectName, QWidget* parent) {
  // A pointer is copied into both callbacks, which run long after this function has returned.
  engine::PlanEditController* c = &controller;
  auto* editor = new TagEditor(
      context, title, {}, icon,
      [c, field](const std::string& text) {
        model::PlanModel next = c->value();
        next.*field = engine::withCondition(next.*field, text);
        c->setValue(std::move(next));
      },
      [c, field](const std::string& text) {
        model::PlanModel next = c->value();
        next.*field = engine::withoutCondition(next.*field, text);
        c->setValue(std::move(next));
      },
      parent);
  editor->setObjectName(QString::fromLatin1(objectName));
  return editor;
}

}  // namespace

PlanControlsSection::PlanControlsSection(PageContext context,
                                         engine::PlanEditController& controller, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_controller(controller),
      m_section(new ExpandableSection(qs(context.texts.pick("计划控制", "Plan Controls")),
                                      "planControlsSection", this)) {
  setObjectName(QStringLiteral("planControls"));
  const services::AppLocalizations& texts = context.texts;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_section);
  QWidget* content = m_section->content();
  QVBoxLayout* rows = m_section->contentLayout();
  engine::PlanEditController* c = &controller;

  // The title stays empty here because refresh(), at the end of the constructor, sets it to match
  // the draft.
  m_enabled = new SwitchRow(
      planediticons::kEnabled, QString(), !controller.value().off,
      [c](bool on) {
        model::PlanModel next = c->value();
        // The model stores the opposite of the switch: on means off = false.
        next.off = !on;
        c->setValue(std::move(next));
      },
      "planEnabled", content);
  const QString noLimit = qs(texts.pick("无次数限制", "No limit"));
  m_maxCount =
      new ControlRow(planediticons::kMaxCount, qs(texts.pick("最大次数", "Max Count")), noLimit,
                     stepOf(controller, &model::PlanModel::maxCount), "planMaxCount", content);
  m_sleep = new ControlRow(planediticons::kSleep, qs(texts.pick("睡眠次数", "Sleep")), noLimit,
                           stepOf(controller, &model::PlanModel::sleep), "planSleep", content);
  m_delayIf =
      conditionEditor(context, controller, texts.pick("于此时延迟", "Delay If"),
                      planediticons::kDelayIf, &model::PlanModel::delayIf, "planDelayIf", content);
  m_startIf =
      conditionEditor(context, controller, texts.pick("于此时开始", "Start If"),
                      planediticons::kStartIf, &model::PlanModel::startIf, "planStartIf", content);
  m_stopIf =
      conditionEditor(context, controller, texts.pick("于此时停止", "Stop If"),
                      planediticons::kStopIf, &model::PlanModel::stopIf, "planStopIf", content);
  m_delIf = conditionEditor(context, controller, texts.pick("于此时删除", "Delete If"),
                            Icon::deleteIcon, &model::PlanModel::delIf, "planDelIf", content);
  // Gaps go between rows only: seven rows get six of them, and the last row is followed by the
  // smaller end gap instead.
  bool first = true;
  for (QWidget* row : std::initializer_list<QWidget*>{m_enabled, m_maxCount, m_sleep, m_delayIf,
                                                      m_startIf, m_stopIf, m_delIf}) {
    if (!first) {
      rows->addSpacing(ui::kGap16);
    }
    first = false;
    rows->addWidget(row);
  }
  rows->addSpacing(ui::kGap12);

  // Registered only after all the rows exist, since refresh() uses each of them. The call below it
  // fills the rows for the first time, without waiting for a change.
  m_onDraft = controller.addListener([this] { refresh(); });
  refresh();
}

// Sets every row, whichever field changed, so a change made elsewhere shows as well as one made
// here.
void PlanControlsSection::refresh() {
  const services::AppLocalizations& texts = m_context.texts;
  const model::PlanModel& draft = m_controller.value();
  m_enabled->setChecked(!draft.off);
  if (draft.off) {
    m_enabled->setTitle(qs(texts.pick("停用", "Disabled")));
    m_enabled->setSubtitle(qs(texts.pick("计划不会执行", "Plan will not execute")));
  } else {
    m_enabled->setTitle(qs(texts.pick("启用", "Enabled")));
    m_enabled->setSubtitle(std::nullopt);
  }
  // The counts are passed on as optionals, so that a row can tell a missing limit from a count of
  // 0.
  m_maxCount->setValue(draft.maxCount);
  m_sleep->setValue(draft.sleep);
  const auto tagsOf = [](const std::optional<std::vector<std::string>>& list) {
    // A missing list and an empty one look the same here, as no tags; the draft itself is not
    // changed by this.
    return list.value_or(std::vector<std::string>{});
  };
  m_delayIf->setTags(tagsOf(draft.delayIf));
  m_startIf->setTags(tagsOf(draft.startIf));
  m_stopIf->setTags(tagsOf(draft.stopIf));
  m_delIf->setTags(tagsOf(draft.delIf));
}

}  // namespace qm::pages
