/*
 * Turns a few kinds of question into requests for a DialogPresenter and turns the presenter's
 * reply back into the type the caller wants. Message dialogs give each button a string value, and
 * the callback passed along with the request maps that string to a bool or an option's value. The
 * select dialog works with row numbers instead, shifted by one for its none row. Callers'
 * functions are moved into those callbacks, so they do not depend on the parameters here staying
 * alive.
 */
#include "pages/common/commondialogs.h"

#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// Set as button values and read back by asBool, so buttons and check must share these constants.
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// Keeps three outcomes apart: no value stays none, "true" gives true, and any other string gives
// false, so an unexpected value never counts as consent.
std::optional<bool> asBool(const std::optional<std::string>& value) {
  if (!value.has_value()) {
    return std::nullopt;
  }
  return std::string_view(*value) == std::string_view(kTrue);
}

}  // namespace

void showConfirmDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                       const std::string& title, const std::string& message,
                       const std::string& confirmLabel,
                       std::function<void(std::optional<bool>)> answer) {
  MessageDialogRequest request{
      .objectName = "confirmDialog",
      .title = title,
      .message = message,
      .buttons = {DialogButton{.label = texts.pick("取消", "Cancel"),
                               .value = kFalse,
                               .style = ButtonStyle::text,
                               .objectName = "confirmDialogCancel"},
                  DialogButton{.label = confirmLabel,
                               .value = kTrue,
                               .style = ButtonStyle::destructive,
                               .objectName = "confirmDialogConfirm"}},
      .defaultValue = {},
  };
  // The confirmed step changes or drops data, so a stray Enter must not take it.
  request.defaultValue.emplace(kFalse);
  // The answer is called without a check, so it must hold a function: calling an empty
  // std::function throws std::bad_function_call.
  presenter.showMessage(request,
                        [answer = std::move(answer)](const std::optional<std::string>& value) {
                          answer(asBool(value));
                        });
}

void confirmDeleteForever(DialogPresenter& presenter, const services::AppLocalizations& texts,
                          const std::string& itemText, std::function<void()> purge,
                          std::function<void()> declined) {
  const std::string label = texts.pick("永久删除", "Del Forever");
  showConfirmDialog(
      presenter, texts, label, itemText, label,
      [purge = std::move(purge), declined = std::move(declined)](std::optional<bool> answer) {
        // Comparing the optional with true is false for both none and false, so Escape and Cancel
        // share the else branch. Only declined may be empty; purge is called unchecked.
        if (answer == true) {
          purge();
        } else if (declined) {
          declined();
        }
      });
}

// The cancel value starts with a control character to keep it apart from an option whose value is
// plain "cancel". It is written as two literals because a hex escape takes in every hex digit that
// follows: in one literal, the "ca" of "cancel" would become part of the escape.
void showChoiceDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                      const std::string& title, const std::string& message,
                      const std::vector<ChoiceOption>& options,
                      std::function<void(std::optional<std::string>)> answer) {
  // Cancel answers none like Escape; its own value never reaches the caller.
  static const std::string kCancel =
      "\x1f"
      "cancel";
  MessageDialogRequest request{
      .objectName = "choiceDialog",
      .title = title,
      .message = message,
      .buttons = {DialogButton{.label = texts.pick("取消", "Cancel"),
                               .value = kCancel,
                               .style = ButtonStyle::text,
                               .objectName = "choiceDialogCancel"}},
      .defaultValue = {},
  };
  // Enter keeps everything as it is; an option is taken only by its own button.
  request.defaultValue = kCancel;
  // The value also ends the button's object name, so options need distinct values to be told
  // apart, both in the answer and by name.
  for (const auto& option : options) {
    request.buttons.push_back(DialogButton{
        .label = option.label,
        .value = option.value,
        .style = option.value == "delete" ? ButtonStyle::destructive : ButtonStyle::text,
        .objectName = "choiceDialogOption-" + option.value});
  }
  // Takes the value by copy so that it can be reset and moved on. A none from Escape does not
  // equal kCancel and passes through unchanged.
  presenter.showMessage(request, [answer = std::move(answer)](std::optional<std::string> value) {
    if (value == kCancel) {
      value.reset();
    }
    answer(std::move(value));
  });
}

void showUnsavedChangesDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                              std::function<void(std::optional<bool>)> answer) {
  MessageDialogRequest request{
      .objectName = "unsavedChangesDialog",
      .title = texts.pick("保存更改", "Save Changes"),
      .message = texts.pick("有未保存的更改，退出前要保存吗？",
                            "You have unsaved changes. Do you want to save before exiting?"),
      .buttons = {DialogButton{.label = texts.pick("不保存", "Discard"),
                               .value = kFalse,
                               .style = ButtonStyle::text,
                               .objectName = "unsavedChangesDiscard"},
                  DialogButton{.label = texts.pick("保存", "Save"),
                               .value = kTrue,
                               .style = ButtonStyle::text,
                               .objectName = "unsavedChangesSave"}},
      .defaultValue = {},
  };
  // Saving is the default here, unlike the Cancel default of the confirm and choice dialogs,
  // because it is the answer that keeps the user's edits.
  request.defaultValue.emplace(kTrue);
  presenter.showMessage(request,
                        [answer = std::move(answer)](const std::optional<std::string>& value) {
                          // Escape stays none rather than false, so the caller can tell it from
                          // Discard.
                          answer(asBool(value));
                        });
}

void showSelectDialog(DialogPresenter& presenter, const services::AppLocalizations& texts,
                      const SelectDialogInput& input,
                      std::function<void(std::optional<std::size_t>)> onChanged) {
  ListDialogRequest request{
      .objectName = "selectDialog",
      .title = texts.pick("选择", "Select ") + input.label,
      .rows = {ListDialogRow{.text = input.noneLabel, .selected = !input.selectedIndex}},
      .cancelLabel = texts.pick("取消", "Cancel"),
  };
  // Name i lands on row i + 1, after the none row. An empty selectedIndex equals no i, and one
  // past the end marks no row at all: with three names and index 5, nothing is selected.
  for (std::size_t i = 0; i < input.names.size(); ++i) {
    request.rows.push_back(
        ListDialogRow{.text = input.names[i], .selected = input.selectedIndex == i});
  }
  presenter.showList(request, [onChanged = std::move(onChanged)](std::optional<std::size_t> row) {
    // No row means the dialog was left without a pick. It must not be passed on, since none tells
    // onChanged that the none row was chosen.
    if (!row) {
      return;
    }
    // Undoes the shift: row 0 gives none, row 1 gives index 0, row 3 gives index 2.
    onChanged(*row == 0 ? std::nullopt : std::optional<std::size_t>(*row - 1));
  });
}

}  // namespace qm::pages
