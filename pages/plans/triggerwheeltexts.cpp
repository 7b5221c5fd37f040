/*
 * Makes the string lists and unit words that the trigger editors show, and maps an interval to its
 * wheel position. A position in a list is also the value behind it: weekday lists start at Monday
 * with 0, month lists at January with 0, and a number list from 1 has n at position n - 1.
 */
#include "pages/plans/triggerwheeltexts.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "model/planvalidation.h"
#include "pages/common/qtext.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

// The result has N entries whatever the length of names, and the choice is made entry by entry:
// five local weekday names are followed by the English ones for positions 5 and 6. Entries beyond
// N are ignored.
template <std::size_t N>
QStringList namesOr(const std::vector<std::string>& names,
                    const std::array<std::string_view, N>& english) {
  QStringList texts;
  for (std::size_t i = 0; i < N; ++i) {
    texts << qs(i < names.size() ? std::string_view(names[i]) : english[i]);
  }
  return texts;
}

}  // namespace

// Both ends are included, so 1 to 99 gives 99 texts; a first above last gives an empty list.
QStringList numberTexts(int first, int last) {
  QStringList texts;
  for (int i = first; i <= last; ++i) {
    texts << QString::number(i);
  }
  return texts;
}

QStringList shortWeekdayTexts(const model::DateLocaleNames& names) {
  return namesOr(names.shortWeekdays, model::weekdayShortNames);
}

QStringList shortestWeekdayTexts(const model::DateLocaleNames& names) {
  static constexpr std::array<std::string_view, 7> kEnglish{"M", "T", "W", "T", "F", "S", "S"};
  return namesOr(names.shortestWeekdays, kEnglish);
}

QStringList fullWeekdayTexts(const model::DateLocaleNames& names) {
  return namesOr(names.fullWeekdays, model::weekdayFullNames);
}

QStringList shortMonthTexts(const model::DateLocaleNames& names) {
  return namesOr(names.shortMonths, model::monthShortNames);
}

QString intervalUnitWord(const services::AppLocalizations& texts, model::PeriodAttr unit,
                         int interval) {
  const bool one = interval == 1;
  switch (unit) {
    case model::PeriodAttr::day:
      return qs(texts.pick("天", one ? "day" : "days"));
    case model::PeriodAttr::week:
      return qs(texts.pick("周", one ? "week" : "weeks"));
    case model::PeriodAttr::month:
      return qs(texts.pick("个月", one ? "month" : "months"));
    case model::PeriodAttr::year:
      return qs(texts.pick("年", one ? "year" : "years"));
  }
  // Reached only by a value outside the enumerators; setUnitWord hides the label for an empty
  // word.
  return {};
}

// 1 gives 0 and 99 gives 98, while 0 or 100 gives the fallback. The fallback is returned
// unchecked, so the caller must pass a position its wheel has.
int numberWheelIndex(int interval, int fallback) {
  if (interval >= 1 && interval <= kLargestTriggerInterval) {
    return interval - 1;
  }
  return fallback;
}

}  // namespace qm::pages
