#pragma once

#include <QWidget>

#include "model/subscription.h"
#include "pages/common/pagecontext.h"

namespace qm::engine {
class PlanEditController;
}

namespace qm::pages {

class ControlRow;
class ExpandableSection;
class SwitchRow;
class TagEditor;

// "Plan Controls" of the plan editor, collapsed at first: whether the plan runs at all, how
// often (Max Count) and how many runs it skips (Sleep), and the conditions that delay, start,
// stop or delete it. It changes only the draft and redraws whenever the controller notifies.
class PlanControlsSection final : public QWidget {
  Q_OBJECT

 public:
  PlanControlsSection(PageContext context, engine::PlanEditController& controller,
                      QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  SwitchRow* enabledRow() const { return m_enabled; }
  ControlRow* maxCountRow() const { return m_maxCount; }
  ControlRow* sleepRow() const { return m_sleep; }
  TagEditor* delayIfEditor() const { return m_delayIf; }
  TagEditor* startIfEditor() const { return m_startIf; }
  TagEditor* stopIfEditor() const { return m_stopIf; }
  TagEditor* delIfEditor() const { return m_delIf; }

 private:
  void refresh();

  PageContext m_context;
  engine::PlanEditController& m_controller;
  ExpandableSection* m_section;
  SwitchRow* m_enabled;
  ControlRow* m_maxCount;
  ControlRow* m_sleep;
  TagEditor* m_delayIf;
  TagEditor* m_startIf;
  TagEditor* m_stopIf;
  TagEditor* m_delIf;
  model::Subscription m_onDraft;
};

}  // namespace qm::pages
