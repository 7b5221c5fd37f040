/*
 * Makes two sample triggers for each easy form, a plain one and a more elaborate one, and has them
 * described in the given language. triggerExamples takes each trigger from sampleDateTrigger or
 * sampleAdvancedTrigger and passes it to describeAs, which wraps it in a short-lived controller
 * for describeEasyTrigger. All samples use the same moment, so their weekday, day and month agree.
 */
#include "engine/triggersamples.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "model/planvalidation.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;
using model::TriggerModel;
using Texts = std::vector<std::string>;

// Monday's 1 becomes index 0. A weekday outside 1 to 7 makes at() throw instead of reading past
// the table.
std::string weekdayShortName(const model::DateTime& now) {
  // weekday() is 1 for Monday to 7 for Sunday.
  return std::string(model::weekdayShortNames.at(static_cast<std::size_t>(now.weekday() - 1)));
}

// The pattern is taken as given and not checked against easyPattern, so the trigger must be one
// that fits it.
std::string describeAs(EasyTriggerPattern pattern, TriggerModel trigger,
                       const services::AppLocalizations& l10n,
                       const model::DateLocaleNames& names) {
  const TriggerEditController controller(std::move(trigger));
  return describeEasyTrigger(controller, pattern, l10n, names);
}

}  // namespace

// For 14 March the monthly sample is "14" and the yearly one "3-14", the form that triggerPeriod
// reads as a year.
TriggerModel sampleDateTrigger(EasyTriggerPattern pattern, const model::DateTime& now) {
  switch (pattern) {
    case EasyTriggerPattern::daily:
      return TriggerModel::dateRP(Texts{"day"});
    case EasyTriggerPattern::weekly:
      return TriggerModel::dateRP(Texts{weekdayShortName(now)});
    case EasyTriggerPattern::monthly:
      return TriggerModel::dateRP(Texts{std::to_string(now.day())});
    case EasyTriggerPattern::yearly:
      return TriggerModel::dateRP(
          Texts{std::to_string(now.month()) + "-" + std::to_string(now.day())});
    case EasyTriggerPattern::whatIf:
      return TriggerModel::dependP("");
    case EasyTriggerPattern::outOfScope:
      break;
  }
  return TriggerModel::dateRP(Texts{"28"});
}

// The weekly sample names its day as "on", the monthly and yearly ones as "last", so the views
// read those two with mode -1: the last such weekday of the month and the tenth day from the end
// of the year. The whatIf sample adds an offset of 3 days.
TriggerModel sampleAdvancedTrigger(EasyTriggerPattern pattern, const model::DateTime& now) {
  switch (pattern) {
    case EasyTriggerPattern::daily:
      return TriggerModel::advancedRP("3day");
    case EasyTriggerPattern::weekly:
      return TriggerModel::advancedRP("2week", std::nullopt, weekdayShortName(now));
    case EasyTriggerPattern::monthly:
      return TriggerModel::advancedRP("month", std::nullopt, std::nullopt, weekdayShortName(now));
    case EasyTriggerPattern::yearly:
      return TriggerModel::advancedRP("year", std::nullopt, std::nullopt, "10day");
    case EasyTriggerPattern::whatIf:
      return TriggerModel::dependP("", std::nullopt, "3d");
    case EasyTriggerPattern::outOfScope:
      break;
  }
  return TriggerModel::dateRP(Texts{"28"});
}

model::TriggerExample triggerExamples(const services::AppLocalizations& l10n,
                                      const model::DateLocaleNames& names,
                                      const model::DateTime& now) {
  const auto first = [&](EasyTriggerPattern pattern) {
    return describeAs(pattern, sampleDateTrigger(pattern, now), l10n, names);
  };
  const auto second = [&](EasyTriggerPattern pattern) {
    return describeAs(pattern, sampleAdvancedTrigger(pattern, now), l10n, names);
  };
  return model::TriggerExample{
      .daily = first(EasyTriggerPattern::daily),
      .daily2 = second(EasyTriggerPattern::daily),
      .weekly = first(EasyTriggerPattern::weekly),
      .weekly2 = second(EasyTriggerPattern::weekly),
      .monthly = first(EasyTriggerPattern::monthly),
      .monthly2 = second(EasyTriggerPattern::monthly),
      .yearly = first(EasyTriggerPattern::yearly),
      .yearly2 = second(EasyTriggerPattern::yearly),
      .whatIf = first(EasyTriggerPattern::whatIf),
      .whatIf2 = second(EasyTriggerPattern::whatIf),
  };
}

}  // namespace qm::engine
