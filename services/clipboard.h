#pragma once

#include <optional>
#include <string>

namespace qm::services {

// The system clipboard, as far as the program uses it: plain text in and out.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  virtual void setText(const std::string& text) = 0;
  // None when the clipboard holds no text.
  virtual std::optional<std::string> text() const = 0;
};

}  // namespace qm::services
