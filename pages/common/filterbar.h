#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/searchmodel.h"
#include "model/subscription.h"
#include "pages/common/pagecontext.h"
#include "pages/common/querysource.h"
#include "state/asyncvalue.h"
#include "state/provider.h"
#include "state/providercontainer.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qm::pages {

class ExpandableSection;
class FlowLayout;
class ListRow;

using TagList = std::vector<std::string>;
using TagsValue = state::AsyncValue<TagList>;

// Where the tag chooser gets the tags it offers: called once per chooser, it hands the tags'
// value to onValue now and whenever it changes, for as long as the returned subscription lives.
using TagsLoader =
    std::function<model::Subscription(std::function<void(const TagsValue&)> onValue)>;

// The loader over a tag provider of the container (planTagsProvider, or a member of
// taskTagsProvider). The container must outlive the loader.
template <class P>
TagsLoader tagsOf(state::ProviderContainer& container, P provider) {
  return [&container, provider](std::function<void(const TagsValue&)> onValue) {
    model::Subscription subscription = container.listen(provider, onValue);
    onValue(container.read(provider));
    return subscription;
  };
}

// The tag chooser of the filter bar: once the tags have arrived and are not empty, a section
// "More" (collapsed at first) with one chip per tag, in the loaded order, that adds the tag to
// the selection or takes it out. The tags are loaded once; later changes do not reach it.
class MoreSection final : public QWidget {
  Q_OBJECT

 public:
  MoreSection(const services::AppLocalizations& texts, const TagsLoader& tagsLoader,
              const std::optional<TagList>& selectedTags, QWidget* parent = nullptr);

  // The selection: the tags it started with, then the ones chosen, in that order.
  const TagList& selection() const { return m_selection; }
  void clearSelection();
  // The offered tags, none until they have arrived.
  const std::optional<TagList>& offered() const { return m_offered; }
  ExpandableSection* section() const { return m_section; }
  // Whether there is anything to choose from: tags have arrived and there is at least one.
  bool isAvailable() const { return m_offered && !m_offered->empty(); }
  void toggleTag(const std::string& tag);

 signals:
  void availabilityChanged(bool available);

 private:
  void arrived(const TagsValue& value);
  void buildChips();
  void refreshChips();

  TagList m_selection;
  std::optional<TagList> m_offered;
  ExpandableSection* m_section;
  QWidget* m_chips;
  FlowLayout* m_flow;
  std::vector<std::pair<QPushButton*, std::string>> m_chipTags;
  model::Subscription m_loading;
};

// The form that edits a query: a keyword, the tags, "Show Deleted" and "Show Children". It
// starts from the query of its source, read once, and applies nothing before Confirm, which
// hands the edited query to onChanged. Clear resets the source to the default query and, in the
// filter sheet, closes the sheet (closeSheet given); elsewhere it shows the empty form.
class FilterBar final : public QWidget {
  Q_OBJECT

 public:
  FilterBar(PageContext context, state::ProviderContainer& container, const QuerySource& source,
            const TagsLoader& tagsLoader, std::function<void(const model::SearchModel&)> onChanged,
            std::function<void()> closeSheet = {}, QWidget* parent = nullptr);

  const model::SearchModel& draft() const { return m_draft; }
  QLineEdit* keywordField() const { return m_keyword; }
  MoreSection* moreSection() const { return m_more; }
  bool inSheet() const { return static_cast<bool>(m_closeSheet); }

  // The buttons and rows, for the keyboard and for tests.
  void confirm();
  void clear();
  void toggleShowDeleted();
  void toggleShowChildren();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshChecks();

  PageContext m_context;
  state::ProviderContainer& m_container;
  QuerySource m_source;
  std::function<void(const model::SearchModel&)> m_onChanged;
  std::function<void()> m_closeSheet;
  model::SearchModel m_draft;
  QLineEdit* m_keyword;
  QToolButton* m_keywordClear;
  QScrollArea* m_tagArea;
  MoreSection* m_more;
  ListRow* m_showDeleted;
  ListRow* m_showChildren;
};

}  // namespace qm::pages
