/*
 * Builds a titled row with a line edit below it and hands what the user types to the owner's
 * callback. The input's text is only the starting value; a later change made through the line
 * edit's setText does not call back.
 */
#include "pages/plans/labeledtextfield.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

LabeledTextField::LabeledTextField(Input input, QWidget* parent)
    : QWidget(parent),
      m_row(new ListRow(std::nullopt, qs(input.label), "labeledTextFieldRow", this)),
      m_edit(new QLineEdit) {
  setObjectName(QStringLiteral("labeledTextField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_row);
  setTypeRole(m_row->titleLabel(), TypeRole::label);
  m_edit->setObjectName(QStringLiteral("labeledTextFieldEdit"));
  m_edit->setPlaceholderText(qs(input.hint));
  m_edit->setText(qs(input.text));
  m_edit->setAccessibleName(qs(input.label));
  m_edit->setFixedHeight(ui::kFieldHeight);
  setStyleRole(m_edit, "outlined");
  m_row->addBelow(m_edit);
  // Focus given to the whole widget, by code or by a label's shortcut, lands in the line edit.
  setFocusProxy(m_edit);
  // The user's edits only: setting the text above is no change of the owner's value.
  connect(m_edit, &QLineEdit::textEdited, this,
          [onChanged = std::move(input.onChanged)](const QString& text) {
            // The owner's code runs inside a Qt slot here, hence the guard; an empty onChanged is
            // allowed and ignored.
            runGuarded("Typing in a field", [&] {
              if (onChanged) {
                onChanged(toStd(text));
              }
            });
          });
}

}  // namespace qm::pages
