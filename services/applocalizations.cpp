/*
 * Reduces a locale tag to its language, picks one of two shared text objects by it, and turns a
 * caught exception into a message in the active language. The lookup throws for other languages,
 * so a caller with an unchecked tag asks isSupportedLocale first.
 */
#include "services/applocalizations.h"

#include <stdexcept>

#include "model/bilingualerror.h"
#include "services/applocalizationsen.h"
#include "services/applocalizationszh.h"
#include "services/errormessage.h"

namespace qm::services {

std::string localeLanguage(std::string_view localeTag) {
  std::string language;
  for (char c : localeTag) {
    if (c == '-' || c == '_' || c == '.' || c == '@') {
      break;
    }
    // Lower-cases ASCII letters only, independent of the C locale.
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return language;
}

bool isSupportedLocale(std::string_view localeTag) {
  const std::string language = localeLanguage(localeTag);
  return language == "en" || language == "zh";
}

const AppLocalizations& lookupAppLocalizations(std::string_view localeTag) {
  // Built on the first call and shared by later ones.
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

std::string errorMessage(const std::exception_ptr& error, const AppLocalizations& texts) {
  if (!error) {
    return std::string();
  }
  try {
    // Rethrowing reveals the type behind the pointer. An empty Chinese text falls back to what().
    std::rethrow_exception(error);
  } catch (const model::BilingualError& e) {
    return texts.isChinese() && !e.chinese().empty() ? e.chinese() : std::string(e.what());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace qm::services
