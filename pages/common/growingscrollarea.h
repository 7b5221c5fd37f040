#pragma once

#include <QPointer>
#include <QScrollArea>

namespace qm::pages {

// A scroll area for a dialog's content: it asks for the whole height of its content, so the
// dialog grows and shrinks with what the content shows, and scrolls only when the dialog would
// otherwise outgrow the window it stands over (or, without one, the screen).
class GrowingScrollArea final : public QScrollArea {
  Q_OBJECT

 public:
  explicit GrowingScrollArea(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The height the content asks for, whether or not the room allows it.
  int wantedHeight() const;
  // At most this high, so that the dialog holding the area fits in its window.
  int cap() const { return m_cap; }

  // Measures the room again and resizes the dialog holding the area to its content, about the
  // dialog's middle and inside its window.
  void fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void askAgain();
  // placed: the dialog has its place over the window already; before, only its size is set, and
  // the dialog's own showing centres it on the window.
  void fitDialog(bool placed);
  void watch(QWidget* host);
  QWidget* host() const;

  QPointer<QWidget> m_watchedContent;
  QPointer<QWidget> m_watchedHost;
  int m_cap = QWIDGETSIZE_MAX;
  bool m_fitting = false;
};

}  // namespace qm::pages
