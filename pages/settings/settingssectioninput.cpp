#include "pages/settings/settingssectioninput.h"

#include <exception>

#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "services/applocalizations.h"

namespace qm::pages {

// A failure of a setting that is saved at once: the draft shows the choice, the store did not
// keep it; the user hears why.
void reportSettingFailure(const PageContext& context, std::string_view what,
                          const std::function<void()>& action) {
  const services::AppLocalizations& texts = context.texts;
  SnackbarSink& snackbars = context.snackbars;
  runGuarded(what, action, [&texts, &snackbars](std::exception_ptr error) {
    snackbars.showSnackbar(failureText(texts, error), SnackbarKind::error);
  });
}

}  // namespace qm::pages
