#include "pages/common/contentfield.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "pages/common/boundedtextedit.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/textlimits.h"

namespace qm::pages {

ContentField::ContentField(const services::AppLocalizations& texts, const std::string& label,
                           const std::string& text,
                           std::function<void(const std::string&)> onChanged, QWidget* parent)
    : QWidget(parent),
      m_label(makeLabel(qs(label), TypeRole::caption, "contentFieldLabel", this)),
      m_editor(new BoundedTextEdit(this)),
      m_overlong(makeOverlongNotice(m_editor, services::overlongEntryMessage(texts),
                                    "contentFieldOverlong", this)),
      m_onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("contentField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap4);
  setStyleRole(m_label, "muted");
  column->addWidget(m_label);
  m_editor->setObjectName(QStringLiteral("contentFieldText"));
  m_editor->setAccessibleName(qs(label));
  setTypeRole(m_editor, TypeRole::body);
  // Text only: pasted rich text arrives as its plain text.
  m_editor->setTabChangesFocus(true);
  m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editor->setPlainText(qs(text));
  // Typing goes on where the text ends.
  m_editor->moveCursor(QTextCursor::End);
  m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(m_editor);
  column->addWidget(m_overlong);
  connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
    fitHeight();
    if (m_settingText) {
      return;
    }
    runGuarded("Editing the content", [this] {
      if (m_onChanged) {
        m_onChanged(toStd(m_editor->toPlainText()));
      }
    });
  });
  connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
          this, [this] { fitHeight(); });
  m_editor->setOnRelaidOut([this] { fitHeight(); });
  fitHeight();
}

std::string ContentField::text() const {
  return toStd(m_editor->toPlainText());
}

void ContentField::setText(const std::string& text) {
  const QString next = qs(text);
  if (next == m_editor->toPlainText()) {
    return;
  }
  m_settingText = true;
  m_editor->setPlainText(next);
  m_settingText = false;
}

void ContentField::fitHeight() {
  // As high as its text as laid out at the width it has, never lower than a one-line field.
  // Lines times the font's line spacing fell short of the lines the layout makes, and cut the
  // last line's descenders.
  m_editor->setFixedHeight(std::max(m_editor->fittingHeight(), ui::kFieldHeight));
}

}  // namespace qm::pages
