#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qm::pages {

// How a dialog button looks: a plain text button, one in the error colour, or the emphasised one.
enum class ButtonStyle { text, destructive, strong };

struct DialogButton {
  std::string label;
  // What the dialog answers when this button closes it.
  std::string value;
  ButtonStyle style = ButtonStyle::text;
  std::string objectName;
  friend bool operator==(const DialogButton&, const DialogButton&) = default;
};

// A dialog with a title, a message and a row of buttons; closing it any other way (Escape, the
// window's close) answers none.
struct MessageDialogRequest {
  std::string objectName;
  std::string title;
  std::string message;
  std::vector<DialogButton> buttons;
  // The button Enter presses, by value; none for the last button.
  std::optional<std::string> defaultValue;
};

// A dialog with a one-line field and a cancel and a confirm button. It answers the field's text
// when confirmed, none otherwise.
struct TextInputDialogRequest {
  std::string objectName;
  std::string title;
  std::string hint;
  std::string initialText;
  std::string cancelLabel;
  std::string confirmLabel;
};

// A dialog that lists rows to pick one of; it answers the row's index, none when cancelled.
struct ListDialogRow {
  std::string text;
  bool selected = false;
  // A glyph of the icon font before the text; 0 for none.
  char16_t icon = 0;
  friend bool operator==(const ListDialogRow&, const ListDialogRow&) = default;
};

struct ListDialogRequest {
  std::string objectName;
  std::string title;
  std::vector<ListDialogRow> rows;
  std::string cancelLabel;
  // The selected row also carries a check mark at its end, in the primary colour.
  bool checkSelected = false;
};

// Where a dialog with content of its own appears: centred over the window, or as a sheet rising
// from the window's bottom edge.
enum class DialogPlacement { centred, bottomSheet };

// Closes the open dialog with an answer of the content's own (a colour tapped, a duration
// confirmed). Calling it after the dialog has closed does nothing.
using DialogFinish = std::function<void(std::string value)>;

// A dialog around a widget the caller makes: the title (no heading when empty), the content and
// the row of buttons (no row when empty). A button answers its value, except a button whose value
// is empty, which answers none like Escape and the window's close. The content is made when the
// dialog opens and is owned by it; it still exists while the answer runs, so the answer may read
// what the user set in it.
struct ContentDialogRequest {
  std::string objectName;
  std::string title;
  std::function<QWidget*(DialogFinish finish)> content;
  std::vector<DialogButton> buttons;
  // The button Enter presses, by value; none for the last button.
  std::optional<std::string> defaultValue;
  DialogPlacement placement = DialogPlacement::centred;
};

// Opens dialogs for page code. Each call returns at once; the answer arrives later, exactly once,
// in the callback. No implementation runs a nested event loop, so page code is never re-entered
// while it waits.
class DialogPresenter {
 public:
  template <class T>
  using Answer = std::function<void(std::optional<T>)>;

  virtual ~DialogPresenter() = default;

  virtual void showMessage(const MessageDialogRequest& request, Answer<std::string> answer) = 0;
  virtual void showTextInput(const TextInputDialogRequest& request, Answer<std::string> answer) = 0;
  virtual void showList(const ListDialogRequest& request, Answer<std::size_t> answer) = 0;
  virtual void showContent(const ContentDialogRequest& request, Answer<std::string> answer) = 0;
};

}  // namespace qm::pages
