#include "pages/day/detailform.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

DetailForm makeDetailForm(std::string_view objectName) {
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QString::fromUtf8(objectName.data(), static_cast<int>(objectName.size())));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* rows = new QWidget(scroll);
  rows->setObjectName(scroll->objectName() + QStringLiteral("Rows"));
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kPageMargin);
  column->setSpacing(0);
  scroll->setWidget(rows);
  return {scroll, rows, column};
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
