#include "pages/common/boundedtextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/widgets.h"
#include "services/textlimits.h"

namespace qm::pages {
namespace {

// Characters as the core counts them: code points, a surrogate pair being one.
qsizetype characters(QStringView text) {
  qsizetype count = text.size();
  for (const QChar unit : text) {
    count -= unit.isLowSurrogate() ? 1 : 0;
  }
  return count;
}

constexpr auto kBound = static_cast<qsizetype>(services::kMaxTextChars);

}  // namespace

BoundedTextEdit::BoundedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool BoundedTextEdit::fits(qsizetype incoming) const {
  if (incoming > kBound) {
    return false;
  }
  // The document counts UTF-16 units and one closing paragraph separator; a text this short
  // cannot pass the bound whatever it holds.
  const qsizetype units = document()->characterCount() - 1;
  if (units + incoming <= kBound) {
    return true;
  }
  const QTextCursor cursor = textCursor();
  return characters(toPlainText()) - characters(cursor.selectedText()) + incoming <= kBound;
}

void BoundedTextEdit::refuse() {
  if (m_refused) {
    m_refused();
  }
}

void BoundedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && !fits(characters(source->text()))) {
    refuse();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void BoundedTextEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool writes = !typed.isEmpty() && !isReadOnly() &&
                      (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r'));
  if (writes && !fits(characters(typed))) {
    event->accept();
    refuse();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void BoundedTextEdit::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  if (std::exchange(m_shown, true)) {
    return;
  }
  // A cursor put at the end before the field had its size scrolled the first lines away while
  // the field was still one line high; the user reads a text from its start.
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void BoundedTextEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  if (event->size().width() != event->oldSize().width() && m_relaidOut) {
    m_relaidOut();
  }
}

void BoundedTextEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
      m_relaidOut) {
    m_relaidOut();
  }
}

int BoundedTextEdit::fittingHeight() const {
  const QTextDocument* text = document();
  qreal height = text->documentMargin();
  for (QTextBlock block = text->firstBlock(); block.isValid(); block = block.next()) {
    height += text->documentLayout()->blockBoundingRect(block).height();
  }
  const QMargins frame = contentsMargins();
  const QMargins view = viewportMargins();
  return static_cast<int>(std::ceil(height)) + frame.top() + frame.bottom() + view.top() +
         view.bottom();
}

QLabel* makeOverlongNotice(BoundedTextEdit* field, const std::string& message,
                           const char* objectName, QWidget* parent) {
  QLabel* notice = makeLabel(qs(message), TypeRole::caption, objectName, parent);
  notice->setWordWrap(true);
  setStyleRole(notice, "error");
  notice->hide();
  field->setOnRefused([notice] { notice->show(); });
  QObject::connect(field, &QPlainTextEdit::textChanged, notice, [notice] { notice->hide(); });
  return notice;
}

}  // namespace qm::pages
