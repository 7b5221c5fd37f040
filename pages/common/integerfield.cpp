/*
 * Builds a line edit with an optional label and support text, and reports what the user types as
 * raw strings, with no conversion to a number. Each user edit goes to the caller's onChanged and
 * then to its validator, whose answer decides whether the error line shows. Text set by code takes
 * neither step, so the starting text is not validated until the user edits it.
 */
#include "pages/common/integerfield.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {

IntegerField::IntegerField(Input input, QWidget* parent)
    : QWidget(parent), m_input(std::move(input)), m_edit(new QLineEdit(this)) {
  setObjectName(QStringLiteral("integerField"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(ui::kGap4);
  if (m_input.label) {
    // With a buddy the label reads "&" as a shortcut mark.
    auto* label =
        makeLabel(literalMnemonics(qs(*m_input.label)), TypeRole::label, "fieldLabel", this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
  }
  m_edit->setObjectName(QStringLiteral("fieldInput"));
  m_edit->setText(qs(m_input.initialText));
  if (m_input.hintText) {
    m_edit->setPlaceholderText(qs(*m_input.hintText));
  }
  // These hints only steer an input method such as an on-screen keyboard. A hardware keyboard can
  // still enter letters, so the validator has to cope with them.
  switch (m_input.keyboard) {
    case KeyboardKind::text:
      break;
    case KeyboardKind::number:
      m_edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferNumbers);
      break;
    case KeyboardKind::decimal:
      m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      break;
  }
  setStyleRole(m_edit, "outlined");
  layout->addWidget(m_edit);
  if (m_input.supportText) {
    m_support = makeLabel(qs(*m_input.supportText), TypeRole::caption, "fieldSupport", this);
    m_support->setWordWrap(true);
    setStyleRole(m_support, "muted");
    layout->addWidget(m_support);
  }
  m_error = makeLabel(QString(), TypeRole::caption, "fieldError", this);
  m_error->setWordWrap(true);
  setStyleRole(m_error, "error");
  m_error->hide();
  layout->addWidget(m_error);
  setFocusProxy(m_edit);
  connect(m_edit, &QLineEdit::textEdited, this, &IntegerField::edited);
}

// Compares with the previous initial text so that repeating the same value keeps what the user
// typed: with "5" set and "57" typed, another "5" leaves "57", while "8" replaces it.
void IntegerField::setInitialText(const std::string& text) {
  const std::string previous = std::exchange(m_input.initialText, text);
  if (text == previous || toStd(m_edit->text()) == text) {
    return;
  }
  m_edit->setText(qs(text));
}

QString IntegerField::text() const {
  return m_edit->text();
}

// If onChanged throws, the validator is not reached and the earlier error state stays.
void IntegerField::edited(const QString& text) {
  const std::string value = toStd(text);
  runGuarded("Editing a field", [&] {
    if (m_input.onChanged) {
      m_input.onChanged(value);
    }
    if (m_input.validator) {
      m_errorText = m_input.validator(value);
      showError();
    }
  });
}

void IntegerField::showError() {
  m_error->setText(m_errorText ? qs(*m_errorText) : QString());
  m_error->setVisible(m_errorText.has_value());
  // The error takes the place of the support text.
  if (m_support) {
    m_support->setVisible(!m_errorText);
  }
  // Qt does not reapply style sheet rules when a dynamic property changes, hence the restyle after
  // it.
  m_edit->setProperty("qmInvalid", m_errorText.has_value());
  restyle(m_edit);
}

}  // namespace qm::pages
