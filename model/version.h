#pragma once

#include <string_view>

namespace qm::model {

// The program's version, "0.6.9": the CMake project's version, which every text naming the
// version is made from (the settings page, the device's registration, `quillmor --version`).
std::string_view projectVersion();

}  // namespace qm::model
