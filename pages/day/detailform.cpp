/*
 * Builds the column a form is laid out in and the separators between its fields. The column has no
 * spacing of its own, so the helpers add the room explicitly.
 */
#include "pages/day/detailform.h"

#include <QVBoxLayout>
#include <QWidget>

#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

// The rows widget has no parent yet; the caller has to put it into a widget tree or delete it.
DetailForm makeDetailForm(std::string_view objectName) {
  auto* rows = new QWidget();
  // The size is passed along because a string_view need not end in a zero byte.
  rows->setObjectName(QString::fromUtf8(objectName.data(), static_cast<int>(objectName.size())));
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kPageMargin);
  column->setSpacing(0);
  return {rows, column};
}

void addFormDivider(const DetailForm& form) {
  auto* divider = new QWidget(form.rows);
  divider->setObjectName(QStringLiteral("formDivider"));
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  setStyleRole(divider, "divider");
  form.column->addSpacing(ui::kGap8);
  form.column->addWidget(divider);
  form.column->addSpacing(ui::kGap8);
}

void addFormGap(const DetailForm& form) {
  form.column->addSpacing(ui::kGap16);
}

}  // namespace qm::pages
