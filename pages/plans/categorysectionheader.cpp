#include "pages/plans/categorysectionheader.h"

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

CategorySectionHeader::CategorySectionHeader(const std::string& text, QWidget* parent)
    : QLabel(parent) {
  setObjectName(QStringLiteral("categorySectionHeader"));
  setTextFormat(Qt::PlainText);
  setText(qs(text));
  setTypeRole(this, TypeRole::label);
  setStyleRole(this, "muted");
  setContentsMargins(ui::kPageMargin + ui::kGap4, ui::kGap16, ui::kPageMargin, ui::kGap8);
}

}  // namespace qm::pages
