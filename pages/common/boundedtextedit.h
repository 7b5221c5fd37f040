#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>

class QLabel;

namespace qm::pages {

// A plain-text field that holds at most services::kMaxTextChars characters, the bound every
// import keeps too. A paste or a drop that would take it past the bound is refused whole
// before it reaches the document (laying out megabytes holds the window for seconds), and
// typing stops at the bound; each refusal calls onRefused. It opens with the start of its text in
// view, wherever its cursor stands.
class BoundedTextEdit : public QPlainTextEdit {
 public:
  explicit BoundedTextEdit(QWidget* parent = nullptr);

  void setOnRefused(std::function<void()> refused) { m_refused = std::move(refused); }
  // Called once the field has laid its text out again for a new width, font or style: the
  // lines may wrap otherwise and be of another height.
  void setOnRelaidOut(std::function<void()> relaidOut) { m_relaidOut = std::move(relaidOut); }
  // The height that shows the whole text as laid out now: the document's top margin, every
  // block's lines (the last one with the bottom margin), the frame and the viewport's margins.
  int fittingHeight() const;

 protected:
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Whether replacing the selection with `incoming` characters keeps the text within the bound.
  bool fits(qsizetype incoming) const;
  void refuse();

  std::function<void()> m_refused;
  std::function<void()> m_relaidOut;
  bool m_shown = false;
};

// The caption under a bounded field that says why an input was refused; hidden until the field
// refuses one and again at its next change. The owner puts it into its layout.
QLabel* makeOverlongNotice(BoundedTextEdit* field, const std::string& message,
                           const char* objectName, QWidget* parent);

}  // namespace qm::pages
