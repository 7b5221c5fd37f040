#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/common/commondialogs.h"
#include "pages/common/listrow.h"
#include "pages/common/pagecontext.h"
#include "pages/common/qtext.h"

namespace qm::pages {

// A row that shows a choice among items that have a name: the label as title and the chosen
// item's name (or the none label) as second line, at most two lines. It opens the select dialog
// over the items as they are when it opens; the pick goes to onChanged (none for the none row).
// The owner stores the pick and gives the row its new value.
class ChoiceField final : public ListRow {
  Q_OBJECT

 public:
  ChoiceField(PageContext context, std::string label, std::string noneLabel, Icon icon,
              std::string_view objectName, QWidget* parent = nullptr);

  template <class Item>
  void setItems(std::vector<Item> items, const std::optional<Item>& value,
                std::function<void(std::optional<Item>)> onChanged) {
    std::optional<std::string> shown;
    if (value) {
      for (const auto& item : items) {
        if (item == *value) {
          shown = item.name;
          break;
        }
      }
    }
    setSubtitle(qs(shown.value_or(m_noneLabel)));
    m_open = [this, items = std::move(items), value, onChanged = std::move(onChanged)] {
      QPointer<ChoiceField> self(this);
      showSelectDialogOf<Item>(m_context.dialogs, m_context.texts, m_label, m_noneLabel, items,
                               value, [self, onChanged](std::optional<Item> picked) {
                                 if (self && onChanged) {
                                   onChanged(std::move(picked));
                                 }
                               });
    };
  }

  // What a click does.
  void open();

 private:
  PageContext m_context;
  std::string m_label;
  std::string m_noneLabel;
  std::function<void()> m_open;
};

}  // namespace qm::pages
