#pragma once

#include <QLocale>
#include <string>

namespace qm::app {

// A locale as a language tag, parts joined by "-" ("zh-CN"); the C locale, which Qt reads as
// English, is "en".
std::string localeTag(const QLocale& locale);

// The operating system's locale, for start-up to give systemLocaleProvider.
std::string systemLocaleTag();

}  // namespace qm::app
