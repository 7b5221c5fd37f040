#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace qm::model {

// A failure whose message the program wrote itself and shows in both languages: what() is the
// English text, chinese() the Chinese one (empty: the English text serves both).
class BilingualError : public std::runtime_error {
 public:
  BilingualError(const std::string& english, std::string chinese)
      : std::runtime_error(english), m_chinese(std::move(chinese)) {}
  const std::string& chinese() const { return m_chinese; }

 private:
  std::string m_chinese;
};

}  // namespace qm::model
