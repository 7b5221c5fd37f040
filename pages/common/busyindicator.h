#pragma once

#include <QWidget>

class QTimer;

namespace qm::pages {

// A circular progress indicator: an arc in the primary colour that turns while it is shown.
class BusyIndicator final : public QWidget {
  Q_OBJECT

 public:
  explicit BusyIndicator(int size, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int m_size;
  int m_angle = 0;
  QTimer* m_timer;
};

}  // namespace qm::pages
