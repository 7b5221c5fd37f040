#pragma once

#include <string_view>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The pieces the task and potential-task forms are laid out with.
namespace qm::pages {

// A scrolling form: the rows widget with its column, inside the scroll area the frame shows.
struct DetailForm {
  QScrollArea* scroll;
  QWidget* rows;
  QVBoxLayout* column;
};
DetailForm makeDetailForm(std::string_view objectName);

void addFormDivider(const DetailForm& form);
void addFormGap(const DetailForm& form);

}  // namespace qm::pages
