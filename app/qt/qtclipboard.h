#pragma once

#include <optional>
#include <string>

#include "services/clipboard.h"

namespace qm::app {

// The clipboard of the running Qt application (its text part).
class QtClipboard final : public services::Clipboard {
 public:
  void setText(const std::string& text) override;
  std::optional<std::string> text() const override;
};

}  // namespace qm::app
