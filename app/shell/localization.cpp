/*
 * Turns a locale tag from the settings or the system into a localisation, and finds the active one
 * for a widget by climbing its parents.
 */
#include "app/shell/localization.h"

#include <QObject>

#include "services/applocalizations.h"

namespace qm::app {

bool AppLocalizationsDelegate::isSupported(std::string_view localeTag) {
  return services::isSupportedLocale(localeTag);
}

const services::AppLocalizations& AppLocalizationsDelegate::load(std::string_view localeTag) {
  return services::lookupAppLocalizations(localeTag);
}

std::string resolveAppLocale(std::string_view settingsLocale, std::string_view systemLocale) {
  // The system's locale counts only when the setting is empty: with "fr" set on a "zh" system the
  // result is "en", not "zh".
  const std::string_view tag = settingsLocale.empty() ? systemLocale : settingsLocale;
  if (!tag.empty() && AppLocalizationsDelegate::isSupported(tag)) {
    return AppLocalizationsDelegate::load(tag).localeName();
  }
  return "en";
}

const services::AppLocalizations* localizationsOf(const QObject* place) {
  for (const QObject* at = place; at != nullptr; at = at->parent()) {
    if (const auto* scope = dynamic_cast<const LocalizationScope*>(at)) {
      // The nearest scope ends the climb, even when its own localisation is still null.
      return scope->activeLocalizations();
    }
  }
  return nullptr;
}

std::string appTitle(const services::AppLocalizations& texts) {
  return texts.pick("墨桐日笺", "Quillmor");
}

}  // namespace qm::app
