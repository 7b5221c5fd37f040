/*
 * Builds the comma-separated run of placeholders that goes inside an SQL IN list.
 */
#include "data/queryhelpers.h"

namespace qm::data {

std::string parameterList(std::size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    out += i == 0 ? "?" : ", ?";
  }
  return out;
}

}  // namespace qm::data
