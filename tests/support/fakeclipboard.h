#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/clipboard.h"

namespace qm::test {

// A clipboard in memory that remembers every text put on it.
class FakeClipboard final : public services::Clipboard {
 public:
  void setText(const std::string& text) override {
    m_text = text;
    written.push_back(text);
  }
  std::optional<std::string> text() const override { return m_text; }

  std::vector<std::string> written;

 private:
  std::optional<std::string> m_text;
};

}  // namespace qm::test
