#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace qm::pages {

// A scroll wheel of texts: a box of the given width and 96 high with rows of 32, the chosen row
// in the middle. The wheel turns with the mouse wheel, a drag, a click on a neighbouring row or
// the arrow, page and Home/End keys; every change of the row calls onSelectedItemChanged. Typed
// digits choose the item of that number, as in a spin box: two digits within a second make one
// number ("0", "9" gives 9), and a number that no item shows changes nothing.
class WheelPicker final : public QWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(int index)>;

  WheelPicker(QStringList texts, int selectedIndex, int width, Changed onSelectedItemChanged,
              QWidget* parent = nullptr);

  int currentIndex() const { return m_current; }
  const QStringList& texts() const { return m_texts; }

  // The owner's new index: the wheel jumps to it after the current frame is drawn, when it
  // differs from the index given before and from the row shown, and lies within the texts. An
  // index out of range is ignored.
  void setSelectedIndex(int index);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void turnTo(int index);
  int lastIndex() const;
  void typeDigit(int digit);
  int itemOfNumber(int number) const;

  QStringList m_texts;
  int m_current = 0;
  int m_given = 0;
  int m_width;
  Changed m_onChanged;
  int m_wheelRemainder = 0;
  int m_dragStartY = 0;
  int m_dragStartIndex = 0;
  bool m_dragged = false;
  // The number typed so far, its digit count and when its last digit came (the core's clock).
  int m_typed = 0;
  int m_typedDigits = 0;
  std::int64_t m_typedAtMillis = 0;
};

}  // namespace qm::pages
