#pragma once

#include <string>
#include <string_view>

class QObject;

namespace qm::services {
class AppLocalizations;
}

namespace qm::app {

// How the window picks its localisation from a locale: registered first, before Qt's own
// translations. The language code decides ("zh-TW" is Chinese, "en_GB.UTF-8" English).
class AppLocalizationsDelegate {
 public:
  static bool isSupported(std::string_view localeTag);
  // The localisation of a supported locale, at once; any other throws std::invalid_argument
  // naming it.
  static const services::AppLocalizations& load(std::string_view localeTag);
};

// The locale the window speaks: the settings' locale, or the operating system's when the
// setting is empty; a language the program does not speak resolves to English. Gives "en" or
// "zh".
std::string resolveAppLocale(std::string_view settingsLocale, std::string_view systemLocale);

// What holds the active localisation for the widgets inside it (the main window).
class LocalizationScope {
 public:
  virtual const services::AppLocalizations* activeLocalizations() const = 0;

 protected:
  ~LocalizationScope() = default;
};

// The active localisation of the place of a widget: that of the nearest scope among it and
// the widgets it lies in (dialogs count their parent window), or none outside every scope,
// which callers treat as an error.
const services::AppLocalizations* localizationsOf(const QObject* place);

// "墨桐日笺" under the Chinese localisation, else "Quillmor": the title of the window and of
// the navigation menu.
std::string appTitle(const services::AppLocalizations& texts);

}  // namespace qm::app
