#pragma once

#include <QPointer>
#include <QToolButton>

#include "pages/common/filterbar.h"
#include "pages/common/overlays.h"
#include "pages/common/pagecontext.h"

namespace qm::state {
class ProviderContainer;
}

namespace qm::pages {

// The filter of the day and plan lists in a floating panel, 280 wide, centred over a dimmed
// window: a filter bar over filterProvider whose Confirm sets the filter and closes the sheet.
// A click beside the panel or Escape closes it with nothing changed. The sheet goes away once
// closed; each one loads the tags again.
class FilterSheet final : public OverlayLayer {
  Q_OBJECT

 public:
  FilterSheet(PageContext context, state::ProviderContainer& container,
              const TagsLoader& tagsLoader, QWidget* host);

  FilterBar* bar() const { return m_bar.data(); }

 protected:
  QRect panelGeometry(const QSize& contentHint) const override;
  // The panel follows the bar's height: the tags arrive later, and the tag section opens.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<FilterBar> m_bar;
};

// The filter button of the day and plan pages; it opens the filter sheet over its window.
class FilterButton final : public QToolButton {
  Q_OBJECT

 public:
  FilterButton(PageContext context, state::ProviderContainer& container, TagsLoader tagsLoader,
               QWidget* parent = nullptr, const char* role = "");

  void openSheet();
  // The sheet opened last while it is open.
  FilterSheet* sheet() const { return m_sheet.data(); }

 private:
  PageContext m_context;
  state::ProviderContainer& m_container;
  TagsLoader m_tagsLoader;
  QPointer<FilterSheet> m_sheet;
};

}  // namespace qm::pages
