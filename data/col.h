#pragma once

#include <string>
#include <string_view>

namespace qm::data {

// A result column named by its position (from 0) or by its name.
struct Col {
  Col(int position) : index(position) {}
  Col(std::string_view columnName) : name(columnName) {}
  Col(const char* columnName) : name(columnName) {}
  Col(const std::string& columnName) : name(columnName) {}

  int index = -1;
  std::string_view name;
};

}  // namespace qm::data
