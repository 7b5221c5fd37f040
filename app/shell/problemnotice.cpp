/*
 * Builds the fixed frame of a problem notice, a warning icon above five wrapped labels, and fills
 * the labels separately. The constructor leaves them empty because the words come from a virtual
 * method that derived classes supply. A derived class therefore has to call setLocalizations once
 * it is constructed, and again for another language.
 */
#include "app/shell/problemnotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::app {

namespace ui = pages::ui;
using pages::qs;

ProblemNotice::ProblemNotice(const QString& name, const std::string& labels, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(this, "page");
  // A column of at most a dialog's width, in the middle of the window.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  auto* row = new QHBoxLayout();
  auto* column = new QWidget(this);
  column->setMaximumWidth(ui::kDialogMaxWidth);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addStretch(1);
  // The column takes about four sixths of the row until it reaches its maximum width; the equal
  // stretches beside it keep it centred.
  row->addWidget(column, 4);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  // Twice the stretch below as above sets the column higher than the middle: of 300 spare pixels,
  // about 100 go above it and 200 below.
  outer->addStretch(2);
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(ui::kGap12);
  const std::string& prefix = labels;
  QLabel* icon =
      pages::makeIconLabel(pages::Icon::warning, ui::kPlaceholderIconSize, prefix + "Icon", column);
  pages::setStyleRole(icon, "error");
  icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lines->addWidget(icon);
  m_title = pages::makeLabel({}, pages::TypeRole::title, prefix + "Title", column);
  m_file = pages::makeLabel({}, pages::TypeRole::monospace, prefix + "File", column);
  m_problem = pages::makeLabel({}, pages::TypeRole::body, prefix + "Text", column);
  m_untouched = pages::makeLabel({}, pages::TypeRole::body, prefix + "Untouched", column);
  m_nextStep = pages::makeLabel({}, pages::TypeRole::body, prefix + "NextStep", column);
  // The order of this list is the order on screen, so the assurance that the file is untouched
  // comes before the advice.
  for (QLabel* label : {m_title, m_file, m_problem, m_untouched, m_nextStep}) {
    label->setWordWrap(true);
    lines->addWidget(label);
  }
  // The file's name can be selected and copied, by keyboard too.
  m_file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // This must come after the interaction flags, because QLabel sets its own focus policy when they
  // change. StrongFocus lets Tab reach the label.
  m_file->setFocusPolicy(Qt::StrongFocus);
}

void ProblemNotice::setLocalizations(const services::AppLocalizations& texts) {
  // The words are complete before a label changes, so an exception from words() leaves the earlier
  // text whole.
  const ProblemNoticeText text = words(texts);
  m_title->setText(qs(text.title));
  m_file->setText(qs(text.file));
  m_problem->setText(qs(text.problem));
  m_untouched->setText(qs(text.untouched));
  m_nextStep->setText(qs(text.nextStep));
}

}  // namespace qm::app
