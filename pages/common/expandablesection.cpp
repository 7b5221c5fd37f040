/*
 * Builds a form section whose arrow, content visibility and open flag are kept in step by one
 * setter. A press on the header row runs toggle(), which goes through setExpanded(), and that
 * announces the change to listeners.
 */
#include "pages/common/expandablesection.h"

#include <QLabel>
#include <QVBoxLayout>
#include <string>

#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {

ExpandableSection::ExpandableSection(const QString& title, std::string_view objectName,
                                     QWidget* parent)
    : QWidget(parent),
      m_header(new ListRow(std::nullopt, title, std::string(objectName) + "Header", this)),
      m_arrow(makeIconLabel(Icon::expandMore, ui::kBarIconSize, "sectionArrow", this)),
      m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content)) {
  setObjectName(qs(objectName));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setStyleRole(m_arrow, "muted");
  m_header->addTrailing(m_arrow);
  m_header->setAction([this] { toggle(); });
  m_header->setAccessibleName(title);
  column->addWidget(m_header);
  m_content->setObjectName(qs(std::string(objectName) + "Content"));
  m_contentLayout->setContentsMargins(0, ui::kGap8, 0, 0);
  m_contentLayout->setSpacing(0);
  // Matches the initial false of m_expanded; setExpanded(false) returns early on a new section and
  // would not hide it.
  m_content->hide();
  column->addWidget(m_content);
}

void ExpandableSection::setSummary(const QString& summary) {
  // An empty text becomes no subtitle at all, not a blank one, and summary() maps that back to an
  // empty string.
  m_header->setSubtitle(summary.isEmpty() ? std::nullopt : std::optional<QString>(summary));
}

QString ExpandableSection::summary() const {
  return m_header->subtitle().value_or(QString());
}

void ExpandableSection::setExpanded(bool expanded) {
  if (expanded == m_expanded) {
    return;
  }
  // The flag and the content change before the signal goes out, so a listener that measures the
  // section gets its new height.
  m_expanded = expanded;
  m_arrow->setText(iconGlyph(expanded ? Icon::expandLess : Icon::expandMore));
  m_content->setVisible(expanded);
  updateGeometry();
  emit expandedChanged(expanded);
}

}  // namespace qm::pages
