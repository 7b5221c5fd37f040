#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "model/duration.h"
#include "model/taskwrapper.h"

namespace qm::engine {

// The steps that turn the flat rows of a day into the list a day shows.

// Whether the day of `date` (its own year, month and day fields) comes before the day of `now`.
bool isBeforeDay(const model::DateTime& date, const model::DateTime& now);

// The item's own time taken when it is longer than zero; otherwise the sum of the positive own
// times of its direct sub-items, none when that is zero or there are no sub-items. A sum beyond
// what a duration holds stays at the largest duration.
std::optional<model::Duration> effectiveDuration(const model::TaskWrapper& item);
// The sum of the items' effectiveDuration (items without one add nothing); zero for none. A sum
// beyond what a duration holds stays at the largest duration.
model::Duration totalEffectiveDuration(const std::vector<model::TaskWrapper>& items);

// Items without a start time start when the item before them ends: a timed item sets the clock
// to its start plus its duration, an untimed one takes the clock and moves it on by its own
// duration (an untimed item without duration stops the clock until the next timed item).
// Sub-items and banner items neither take a start nor move the clock. A clock that would leave
// the range of date-times stops, like a missing duration.
std::vector<model::TaskWrapper> chainStartTimes(std::vector<model::TaskWrapper> items);

// An item with a start time whose content holds "{{" and "}}" gets its content rendered with
// "at" as the start's "HH:MM"; sub-items are rendered first, the same way.
model::TaskWrapper renderTaskText(const model::TaskWrapper& item);
std::vector<model::TaskWrapper> renderTaskTexts(std::vector<model::TaskWrapper> items);

// What the keyword filter reads of an item: its content, and when it carries sub-items its
// content as a label followed by the sub-items' display texts.
std::string displayText(const model::TaskWrapper& item);

}  // namespace qm::engine
