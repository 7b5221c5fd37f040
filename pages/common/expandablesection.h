#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

class QLabel;
class QVBoxLayout;

namespace qm::pages {

class ListRow;

// A section of a form that opens and closes: a header with the title, a one-line summary under
// it (hidden while empty) and an arrow, and the content below it while open. Collapsed at first.
// The header is on the keyboard path; a click, Enter or Space opens or closes the section.
class ExpandableSection final : public QWidget {
  Q_OBJECT

 public:
  ExpandableSection(const QString& title, std::string_view objectName, QWidget* parent = nullptr);

  void setSummary(const QString& summary);
  QString summary() const;
  // Where the owner puts the content.
  QVBoxLayout* contentLayout() const { return m_contentLayout; }
  QWidget* content() const { return m_content; }
  ListRow* header() const { return m_header; }

  bool isExpanded() const { return m_expanded; }
  void setExpanded(bool expanded);
  void toggle() { setExpanded(!m_expanded); }

 signals:
  void expandedChanged(bool expanded);

 private:
  ListRow* m_header;
  QLabel* m_arrow;
  QWidget* m_content;
  QVBoxLayout* m_contentLayout;
  bool m_expanded = false;
};

}  // namespace qm::pages
