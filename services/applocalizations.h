#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qm::services {

enum class AppLanguage { english, chinese };

// The active localisation. Almost every visible text is written at its point of use in both
// languages and chosen with `pick`: Chinese when the Chinese localisation is active, English
// otherwise. The few labels shared between pages are methods here.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;
  AppLocalizations(const AppLocalizations&) = delete;
  AppLocalizations& operator=(const AppLocalizations&) = delete;

  // "en" or "zh".
  const std::string& localeName() const { return m_localeName; }
  AppLanguage language() const { return m_language; }
  bool isChinese() const { return m_language == AppLanguage::chinese; }

  std::string pick(std::string_view chinese, std::string_view english) const {
    return std::string(isChinese() ? chinese : english);
  }

  virtual std::string clear() const = 0;

 protected:
  AppLocalizations(std::string localeName, AppLanguage language)
      : m_localeName(std::move(localeName)), m_language(language) {}

 private:
  std::string m_localeName;
  AppLanguage m_language;
};

// The language subtag of a locale tag, lower-cased: "zh" for "zh-Hans-CN", "en" for
// "en_US.UTF-8".
std::string localeLanguage(std::string_view localeTag);

// Whether a localisation exists for the tag's language ("en" or "zh").
bool isSupportedLocale(std::string_view localeTag);

// The localisation of the tag's language; any other language throws std::invalid_argument
// naming the tag. The objects live for the whole program.
const AppLocalizations& lookupAppLocalizations(std::string_view localeTag);

}  // namespace qm::services
