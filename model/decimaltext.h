#pragma once

#include <cstddef>
#include <string>

namespace qm::model {

// A real number to one decimal place, halves rounded away from zero ("2.0" for 2.04, "-0.5"); a
// value that rounds to zero reads "0.0" without a sign. NaN reads "NaN", the infinities
// "Infinity" and "-Infinity".
std::string formatOneDecimal(double value);

// A count with its thousands grouped by commas: "670,000", "2,000", "5". Both languages write
// counts so.
std::string formatGroupedCount(std::size_t count);

}  // namespace qm::model
