/*
 * Hashes, prints and copies a record of ten sample texts. Each body names the fields by hand, so a
 * new field must be added to all three, while the defaulted equality picks it up by itself.
 */
#include "model/triggerexample.h"

namespace qm::model {

std::size_t TriggerExample::hash() const {
  // The order counts: texts swapped between daily and daily2 make an unequal record, and mixing in
  // sequence lets the hash tell them apart.
  return hashFields(daily, daily2, weekly, weekly2, monthly, monthly2, yearly, yearly2, whatIf,
                    whatIf2);
}

std::string TriggerExample::toString() const {
  return RecordText("TriggerExample")
      .field("daily", daily)
      .field("daily2", daily2)
      .field("weekly", weekly)
      .field("weekly2", weekly2)
      .field("monthly", monthly)
      .field("monthly2", monthly2)
      .field("yearly", yearly)
      .field("yearly2", yearly2)
      .field("whatIf", whatIf)
      .field("whatIf2", whatIf2)
      .finish();
}

TriggerExample TriggerExample::copyWith(const TriggerExampleChanges& changes) const {
  // Only an absent change keeps the old text; a given empty string replaces it.
  return TriggerExample{
      .daily = changes.daily.value_or(daily),
      .daily2 = changes.daily2.value_or(daily2),
      .weekly = changes.weekly.value_or(weekly),
      .weekly2 = changes.weekly2.value_or(weekly2),
      .monthly = changes.monthly.value_or(monthly),
      .monthly2 = changes.monthly2.value_or(monthly2),
      .yearly = changes.yearly.value_or(yearly),
      .yearly2 = changes.yearly2.value_or(yearly2),
      .whatIf = changes.whatIf.value_or(whatIf),
      .whatIf2 = changes.whatIf2.value_or(whatIf2),
  };
}

}  // namespace qm::model
