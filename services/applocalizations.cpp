#include "services/applocalizations.h"

#include <stdexcept>

#include "services/applocalizationsen.h"
#include "services/applocalizationszh.h"

namespace qm::services {

std::string localeLanguage(std::string_view localeTag) {
  std::string language;
  for (char c : localeTag) {
    if (c == '-' || c == '_' || c == '.' || c == '@') {
      break;
    }
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return language;
}

bool isSupportedLocale(std::string_view localeTag) {
  const std::string language = localeLanguage(localeTag);
  return language == "en" || language == "zh";
}

const AppLocalizations& lookupAppLocalizations(std::string_view localeTag) {
  static const AppLocalizationsEn english;
  static const AppLocalizationsZh chinese;
  const std::string language = localeLanguage(localeTag);
  if (language == "en") {
    return english;
  }
  if (language == "zh") {
    return chinese;
  }
  throw std::invalid_argument("No localisation for the unsupported locale \"" +
                              std::string(localeTag) + "\"; only en and zh are available");
}

}  // namespace qm::services
