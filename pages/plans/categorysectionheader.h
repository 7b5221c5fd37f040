#pragma once

#include <QLabel>
#include <string>

namespace qm::pages {

// The title line of one category's section of the plans overview.
class CategorySectionHeader final : public QLabel {
  Q_OBJECT

 public:
  explicit CategorySectionHeader(const std::string& text, QWidget* parent = nullptr);
};

}  // namespace qm::pages
