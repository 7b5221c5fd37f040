#pragma once

#include <QAbstractButton>

namespace qm::pages {

// The round add button that floats over the bottom end of a page: the add icon on the primary
// container colour, with the hover, pressed and focus states; Enter, Return and Space press it.
class FloatingAddButton final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit FloatingAddButton(const QString& toolTip, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qm::pages
