#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;

namespace qm::pages {

// The kind of keyboard a field asks the platform for.
enum class KeyboardKind { text, number, decimal };

// An outlined one-line field with its label always above it, a support text and an error text
// below. Every edit calls onChanged with the text; a validator then sets or clears the error
// text. Without a validator no message is ever shown.
class IntegerField final : public QWidget {
  Q_OBJECT

 public:
  using Validator = std::function<std::optional<std::string>(std::string_view)>;
  using Changed = std::function<void(const std::string&)>;

  struct Input {
    std::string initialText;
    std::optional<std::string> label;
    std::optional<std::string> supportText;
    std::optional<std::string> hintText;
    KeyboardKind keyboard = KeyboardKind::text;
    Validator validator;
    Changed onChanged;
  };

  explicit IntegerField(Input input, QWidget* parent = nullptr);

  // A new initial text from the owner replaces the field's text when it differs from the one
  // given before and from what the field holds; what the user typed is kept otherwise.
  void setInitialText(const std::string& text);

  QString text() const;
  std::optional<std::string> errorText() const { return m_errorText; }
  QLineEdit* lineEdit() const { return m_edit; }

 private:
  void edited(const QString& text);
  void showError();

  Input m_input;
  QLineEdit* m_edit;
  QLabel* m_support = nullptr;
  QLabel* m_error;
  std::optional<std::string> m_errorText;
};

}  // namespace qm::pages
