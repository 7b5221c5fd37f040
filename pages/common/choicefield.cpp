#include "pages/common/choicefield.h"

namespace qm::pages {

ChoiceField::ChoiceField(PageContext context, std::string label, std::string noneLabel, Icon icon,
                         std::string_view objectName, QWidget* parent)
    : ListRow(icon, qs(label), objectName, parent),
      m_context(context),
      m_label(std::move(label)),
      m_noneLabel(std::move(noneLabel)) {
  setSubtitleLines(2);
  setSubtitle(qs(m_noneLabel));
  setAction([this] { open(); });
}

void ChoiceField::open() {
  if (m_open) {
    // A copy: the dialog's answer may give the row new items meanwhile.
    const auto openNow = m_open;
    openNow();
  }
}

}  // namespace qm::pages
