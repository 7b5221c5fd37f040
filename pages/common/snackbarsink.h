#pragma once

#include <string>

namespace qm::pages {

enum class SnackbarKind { info, error };

// Where pages send their short messages (results and failures of actions).
class SnackbarSink {
 public:
  virtual ~SnackbarSink() = default;
  virtual void showSnackbar(const std::string& text, SnackbarKind kind = SnackbarKind::info) = 0;
  // Room kept free below the messages while a page floats a bar over its bottom; 0 for none.
  virtual void setBottomOffset(int pixels) { (void)pixels; }
};

}  // namespace qm::pages
