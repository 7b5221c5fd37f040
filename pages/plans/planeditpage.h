#pragma once

#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/plan.h"
#include "model/plancatg.h"
#include "model/subscription.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qm::pages {
struct RouteContext;
}
namespace qm::engine {
class PlanEditController;
class TriggerEditController;
}  // namespace qm::engine

namespace qm::pages {

class ChoiceField;
class DescriptionListEditor;
class DurationField;
class EntityEditor;
class PlanControlsSection;
class PlanDetailsPanel;
class RelationshipSection;
class StartTimeField;
class StyleSection;
class TagEditor;
class TriggerCard;

// "/plan/:planPk/edit": one stored plan in the common editor frame. Its description, triggers
// and their match, start time, time taken, except list, tags, category, comment, controls,
// account link and style change a draft that Save stores (moving the direct sub-plans into a
// new category with it); Copy, Delete, Restore and "Del Forever" act on the stored plan. The
// menu switches the description between one text and a list, and copies the stored definition.
// A sub-plan has no start time and no category of its own.
class PlanEditPage final : public QWidget {
  Q_OBJECT

 public:
  // Throws model::StateError when there is no database.
  PlanEditPage(RouteContext& context, model::Plan plan, QWidget* parent = nullptr);
  ~PlanEditPage() override;

  EntityEditor* editor() const { return m_editor; }
  engine::PlanEditController& controller() const { return *m_controller; }
  const std::vector<model::PlanCatg>& categories() const { return m_categories; }

  DescriptionListEditor* descriptionEditor() const { return m_description; }
  QWidget* matchChips() const { return m_matchChips; }
  QPushButton* matchAnyChip() const { return m_matchAny; }
  QPushButton* matchAllChip() const { return m_matchAll; }
  QToolButton* addTriggerButton() const { return m_addTrigger; }
  const std::vector<TriggerCard*>& triggerCards() const { return m_cards; }
  // The line shown instead of the cards while there are none.
  QLabel* noTriggersLabel() const { return m_noTriggers; }
  StartTimeField* startTimeField() const { return m_startTime; }
  DurationField* durationField() const { return m_duration; }
  TagEditor* exceptEditor() const { return m_except; }
  TagEditor* tagEditor() const { return m_tags; }
  ChoiceField* categoryField() const { return m_category; }
  QLineEdit* commentField() const { return m_comment; }
  PlanControlsSection* controls() const { return m_controls; }
  RelationshipSection* relationship() const { return m_relationship; }
  StyleSection* style() const { return m_style; }
  PlanDetailsPanel* detailsPanel() const { return m_panel; }

  // The menu: "toggleDescMode" or "export".
  void chooseMenuEntry(const std::string& value);
  void toggleDescMode();
  // The stored definition (not the draft) to the clipboard, with a snackbar either way.
  void exportPlanJsonToClipboard();
  // The trigger dialog for the trigger at the position: true keeps what it edited there, false
  // removes it.
  void openTrigger(std::size_t index, bool easyForm);
  // The add-trigger menu, then the dialog for the sample trigger of the form chosen; true adds
  // it at the end.
  void addTrigger();
  // The controller of the trigger dialog opened last, while the page lives.
  const std::shared_ptr<engine::TriggerEditController>& triggerController() const {
    return m_triggerController;
  }

 private:
  QWidget* buildBody();
  void buildTriggerHeader(QVBoxLayout* column, QWidget* rows);
  void refresh();
  void refreshMatch();
  void rebuildTriggerCards();

  RouteContext& m_context;
  std::vector<model::PlanCatg> m_categories;
  std::unique_ptr<engine::PlanEditController> m_controller;
  EntityEditor* m_editor = nullptr;
  DescriptionListEditor* m_description = nullptr;
  QWidget* m_matchChips = nullptr;
  QPushButton* m_matchAny = nullptr;
  QPushButton* m_matchAll = nullptr;
  QToolButton* m_addTrigger = nullptr;
  QWidget* m_triggerList = nullptr;
  QVBoxLayout* m_triggerColumn = nullptr;
  std::vector<TriggerCard*> m_cards;
  std::vector<model::TriggerModel> m_shownTriggers;
  bool m_cardsBuilt = false;
  QLabel* m_noTriggers = nullptr;
  bool m_hasSubPlans = false;
  StartTimeField* m_startTime = nullptr;
  DurationField* m_duration = nullptr;
  TagEditor* m_except = nullptr;
  TagEditor* m_tags = nullptr;
  ChoiceField* m_category = nullptr;
  QLineEdit* m_comment = nullptr;
  PlanControlsSection* m_controls = nullptr;
  RelationshipSection* m_relationship = nullptr;
  StyleSection* m_style = nullptr;
  PlanDetailsPanel* m_panel = nullptr;
  std::shared_ptr<engine::TriggerEditController> m_triggerController;
  model::Subscription m_onDraft;
  model::Subscription m_onNames;
};

}  // namespace qm::pages
