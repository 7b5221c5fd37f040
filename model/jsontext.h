#pragma once

#include <string>

#include "model/jsonread.h"

namespace qm::model {

// The compact text of `value`, the same as value.dump() to the byte, written without the
// general serializer's per-character output calls: stored records write a lot of it. Floats and
// binary values are left to dump(); a text that is not UTF-8 fails as dump() fails.
std::string compactText(const Json& value);

}  // namespace qm::model
