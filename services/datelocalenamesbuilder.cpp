/*
 * Turns a locale tag into one of two fixed name tables. Both public functions cut the language out
 * of the tag with localeLanguage and hold it to the same shape check, so buildDateLocaleNames does
 * not refuse a tag that isUsableLocaleTag accepts. The reverse does not hold, because only
 * isUsableLocaleTag looks at the characters after the language.
 */
#include "services/datelocalenamesbuilder.h"

#include <stdexcept>
#include <string>

#include "services/applocalizations.h"

namespace qm::services {

namespace {

model::DateLocaleNames englishNames() {
  return model::DateLocaleNames{
      .fullWeekdays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                       "Sunday"},
      .shortWeekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
      .shortestWeekdays = {"M", "T", "W", "T", "F", "S", "S"},
      .fullMonths = {"January", "February", "March", "April", "May", "June", "July", "August",
                     "September", "October", "November", "December"},
      .shortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                      "Dec"},
  };
}

model::DateLocaleNames chineseNames() {
  return model::DateLocaleNames{
      .fullWeekdays = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
      .shortWeekdays = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"},
      .shortestWeekdays = {"一", "二", "三", "四", "五", "六", "日"},
      .fullMonths = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
                     "十一月", "十二月"},
      .shortMonths = {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月",
                      "12月"},
  };
}

// Only lower-case a to z pass, so any folding of case has to happen in localeLanguage; the empty
// language fails on its size.
bool isWellFormedLanguage(const std::string& language) {
  if (language.size() < 2 || language.size() > 8) {
    return false;
  }
  for (char c : language) {
    if (c < 'a' || c > 'z') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool isUsableLocaleTag(std::string_view localeTag) {
  // Looks at the whole tag, since the language check sees just one part of it.
  for (const char c : localeTag) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '@';
    if (!allowed) {
      return false;
    }
  }
  return isWellFormedLanguage(localeLanguage(localeTag));
}

model::DateLocaleNames buildDateLocaleNames(std::string_view localeTag) {
  const std::string language = localeLanguage(localeTag);
  if (!isWellFormedLanguage(language)) {
    throw std::invalid_argument("Invalid locale \"" + std::string(localeTag) + "\"");
  }
  // The language alone decides: whatever region a tag carries, "zh" gets the Chinese names.
  return language == "zh" ? chineseNames() : englishNames();
}

}  // namespace qm::services
