#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLineEdit;

namespace qm::pages {

class ListRow;

// A form row whose title is a label and whose second line is a one-line outlined field with a
// hint. Every edit the user makes calls onChanged with the whole text.
class LabeledTextField final : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    std::string text;
    std::string label;
    std::string hint;
    std::function<void(const std::string&)> onChanged;
  };

  explicit LabeledTextField(Input input, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return m_edit; }
  ListRow* row() const { return m_row; }

 private:
  ListRow* m_row;
  QLineEdit* m_edit;
};

}  // namespace qm::pages
