#pragma once

#include <string_view>

class QVBoxLayout;
class QWidget;

// The pieces the task and potential-task forms are laid out with.
namespace qm::pages {

// A form: the rows widget the editor frame shows (and scrolls) with its column.
struct DetailForm {
  QWidget* rows;
  QVBoxLayout* column;
};
DetailForm makeDetailForm(std::string_view objectName);

void addFormDivider(const DetailForm& form);
void addFormGap(const DetailForm& form);

}  // namespace qm::pages
