#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/common/dialogpresenter.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The yes/no question before anything that changes data: "Cancel" answers false, the confirm
// button (in the error colour) true, Escape none. Callers go on only on true. Enter answers
// Cancel unless the user has moved the focus to the confirm button.
void showConfirmDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                       const std::string& title, const std::string& message,
                       const std::string& confirmLabel,
                       std::function<void(std::optional<bool>)> answer);

// The one question before an item goes for good, whichever door the purge comes through (a
// row's menu or button, the Delete key, an editor): "Del Forever" as title and confirm button,
// the item's text as message. `purge` runs only on that button; `declined` on Cancel or Escape.
void confirmDeleteForever(DialogPresenter& presenter, const services::AppLocalizations& texts,
                          const std::string& itemText, std::function<void()> purge,
                          std::function<void()> declined = {});

struct ChoiceOption {
  std::string label;
  std::string value;
};

// A question with a few named answers: "Cancel" first (none), then one button per option in
// order, answering its value; the option "delete" is in the error colour. Enter answers Cancel
// unless the focus is on an option.
void showChoiceDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                      const std::string& title, const std::string& message,
                      const std::vector<ChoiceOption>& options,
                      std::function<void(std::optional<std::string>)> answer);

// Leaving an editor with unsaved changes: "Discard" answers false, "Save" true, Escape none.
void showUnsavedChangesDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                              std::function<void(std::optional<bool>)> answer);

// What the select dialog shows: "Select " + label as the title, the none row, then one row per
// name; selectedIndex marks an item, none marks the none row.
struct SelectDialogInput {
  std::string label;
  std::string noneLabel;
  std::vector<std::string> names;
  std::optional<std::size_t> selectedIndex;
};

// Picking a row calls onChanged with the item's index (none for the none row); Cancel and Escape
// call nothing. The rows are taken once, when the dialog opens.
void showSelectDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                      const SelectDialogInput& input,
                      std::function<void(std::optional<std::size_t>)> onChanged);

// The select dialog over items that have a name; the items are copied when it opens, so a change
// of the owner's list while it is open does not reach it.
template <class Item>
void showSelectDialogOf(DialogPresenter& presenter, const services::AppLocalizations& texts,
                        std::string label, std::string noneLabel, std::vector<Item> items,
                        const std::optional<Item>& value,
                        std::function<void(std::optional<Item>)> onChanged) {
  SelectDialogInput input{std::move(label), std::move(noneLabel), {}, std::nullopt};
  for (std::size_t i = 0; i < items.size(); ++i) {
    input.names.push_back(items[i].name);
    if (value && items[i] == *value && !input.selectedIndex) {
      input.selectedIndex = i;
    }
  }
  showSelectDialog(presenter, texts, input,
                   [items = std::move(items),
                    onChanged = std::move(onChanged)](std::optional<std::size_t> index) {
                     onChanged(index ? std::optional<Item>(items[*index]) : std::nullopt);
                   });
}

}  // namespace qm::pages
