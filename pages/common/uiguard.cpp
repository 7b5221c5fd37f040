#include "pages/common/uiguard.h"

#include "model/logger.h"
#include "services/applocalizations.h"
#include "services/errormessage.h"
#include "state/asyncvalue.h"

namespace qm::pages {

std::string failureText(const services::AppLocalizations& texts, const std::exception_ptr& error) {
  return texts.pick("错误: ", "Error: ") + services::errorMessage(error, texts);
}

void runGuarded(std::string_view context, const std::function<void()>& action,
                const std::function<void(std::exception_ptr)>& onFailure) noexcept {
  try {
    action();
    return;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      model::logError(std::string(context) + " failed: " + state::exceptionText(error));
      if (onFailure) {
        onFailure(error);
      }
    } catch (...) {
      // Logging or showing the failure failed as well; the event loop must still go on.
    }
  }
}

}  // namespace qm::pages
