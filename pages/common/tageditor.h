#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "pages/common/pagecontext.h"
#include "pages/common/typography.h"

class QLabel;

namespace qm::pages {

class FlowLayout;

// A list row of tags: the icon, the title, the tags as chips wrapped in rows, and an add
// button. A chip asks whether to copy the tag or delete it; the add button asks for a new tag.
// What the owner does with a tag (a duplicate included) is up to onAdd and onDelete.
class TagEditor final : public QWidget {
  Q_OBJECT

 public:
  using TagAction = std::function<void(const std::string&)>;

  TagEditor(PageContext context, const std::string& title, std::vector<std::string> tags, Icon icon,
            TagAction onAdd, TagAction onDelete, QWidget* parent = nullptr);

  void setTags(std::vector<std::string> tags);
  const std::vector<std::string>& tags() const { return m_tags; }

  // The dialogs behind the buttons, for the keyboard and for tests.
  void askForNewTag();
  void askCopyOrDelete(const std::string& tag);

 private:
  void rebuildChips();

  PageContext m_context;
  std::vector<std::string> m_tags;
  TagAction m_onAdd;
  TagAction m_onDelete;
  QWidget* m_chips;
  FlowLayout* m_flow;
};

}  // namespace qm::pages
