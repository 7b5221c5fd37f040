#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "model/progressdebtmodel.h"
#include "model/subscription.h"
#include "pages/common/editoritem.h"
#include "pages/common/pagecontext.h"

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

class ChoiceField;
class ExpandableSection;

// The section of an editor that links the item to a progress account. Its summary names the
// linked account and says whether the item has a parent; an item without a parent gets the
// account chooser (from the stored accounts, followed while the section lives). A choice goes
// to the controller as a new link; "None" removes the link.
class RelationshipSection final : public QWidget {
  Q_OBJECT

 public:
  RelationshipSection(PageContext context, state::ProviderContainer& container, EditorItem item,
                      QWidget* parent = nullptr);

  ExpandableSection* section() const { return m_section; }
  // The chooser, none while it is not shown.
  ChoiceField* chooser() const;

 private:
  void refresh();
  void choose(std::optional<model::ProgressDebtModel> picked);

  PageContext m_context;
  state::ProviderContainer& m_container;
  EditorItem m_item;
  ExpandableSection* m_section;
  ChoiceField* m_chooser;
  QWidget* m_gap;
  std::optional<std::vector<model::ProgressDebtModel>> m_accounts;
  model::Subscription m_onDraft;
  model::Subscription m_onAccounts;
};

}  // namespace qm::pages
