#pragma once

#include <QLabel>
#include <string>

namespace qm::pages {

// The title line of one category's section of the plans overview, on a plate as wide as its
// text: the page may show a background image behind it.
class CategorySectionHeader final : public QLabel {
  Q_OBJECT

 public:
  explicit CategorySectionHeader(const std::string& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm::pages
