/*
 * Counts, for one write, how many tasks each list gained and lost, and turns a list that ends up
 * too long into an error worded in two languages. The constructor takes a snapshot of the list
 * keys of the tasks about to change; check() reads the same tasks again after the rows are written
 * and compares the two by key. Only lists that gained a task have their size read, so the snapshot
 * must precede the write and check() must follow it. A separate function words the standing notice
 * for a list that is already too long.
 */
#include "engine/listroom.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "data/appdatabase.h"
#include "data/daypredicate.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "model/decimaltext.h"
#include "services/applocalizations.h"

namespace qm::engine {
namespace {

std::string tasksText(std::size_t count) {
  return model::formatGroupedCount(count) + (count == 1 ? " task" : " tasks");
}

// Has three wordings: an empty list, a day, and the tasks without a date. The last cannot suggest
// another day, so it suggests giving tasks a date.
std::string englishText(const std::optional<model::DateTime>& day, std::size_t held,
                        std::size_t arriving) {
  const std::string bound = model::formatGroupedCount(model::kMaxTasksPerDay);
  const std::string count = model::formatGroupedCount(arriving);
  // With nothing held, the arriving tasks alone exceed the bound, so advice to delete or move
  // existing ones would be useless and is left out.
  if (held == 0) {
    return (day ? model::dateKey(*day) + " is empty, but a day takes at most "
                : "The list of tasks without a date is empty, but it takes at most ") +
           bound + " tasks: " + count + " cannot go there at once.";
  }
  if (day) {
    return model::dateKey(*day) + " holds " + tasksText(held) + " and a day takes at most " +
           bound + ": " + count +
           " more cannot go there. Delete or move some of its tasks first, or choose another day.";
  }
  return "The list of tasks without a date holds " + tasksText(held) + " and takes at most " +
         bound + ": " + count +
         " more cannot go there. Delete some of them or give them a date first.";
}

std::string chineseText(const std::optional<model::DateTime>& day, std::size_t held,
                        std::size_t arriving) {
  const std::string bound = model::formatGroupedCount(model::kMaxTasksPerDay);
  const std::string count = model::formatGroupedCount(arriving);
  const std::string have = model::formatGroupedCount(held);
  if (held == 0) {
    return (day ? model::dateKey(*day) + " 还没有任务，但一天最多 " : "无日期的任务最多 ") + bound +
           " 条：无法一次放入 " + count + " 条。";
  }
  if (day) {
    return model::dateKey(*day) + " 已有 " + have + " 条任务，一天最多 " + bound +
           " 条：无法再放入 " + count + " 条。请先删除或移走其中一些任务，或换一天。";
  }
  return "无日期的任务已有 " + have + " 条，最多 " + bound + " 条：无法再放入 " + count +
         " 条。请先删除其中一些，或给它们设定日期。";
}

// Keeps the first occurrence of each id in its original order; a repeated id would otherwise be
// counted as several arrivals.
std::vector<model::UuidBytes> uniqueOf(const std::vector<model::UuidBytes>& uuids) {
  std::vector<model::UuidBytes> out;
  std::set<model::UuidBytes> seen;
  for (const model::UuidBytes& uuid : uuids) {
    if (seen.insert(uuid).second) {
      out.push_back(uuid);
    }
  }
  return out;
}

}  // namespace

ListFullError::ListFullError(const std::optional<model::DateTime>& day, std::size_t held,
                             std::size_t arriving)
    : model::BilingualError(englishText(day, held, arriving), chineseText(day, held, arriving)),
      m_day(day),
      m_held(held),
      m_arriving(arriving) {}

// A stored task and the lists it is on while it is not deleted.
struct ListRoom::Placed {
  model::UuidBytes uuid;
  std::vector<data::TaskList> lists;
};

// Records the keys of the lists each changing task is on now.
ListRoom::ListRoom(data::AppDatabase& database, std::optional<std::string> zone,
                   const std::vector<model::UuidBytes>& changing)
    : m_database(database), m_zone(std::move(zone)), m_changing(uniqueOf(changing)) {
  std::map<model::UuidBytes, std::vector<std::string>> before;
  for (const Placed& placed : placesOf(m_changing)) {
    std::vector<std::string>& keys = before[placed.uuid];
    for (const data::TaskList& list : placed.lists) {
      keys.push_back(list.key());
    }
  }
  m_before.reserve(m_changing.size());
  // An id with no stored row still gets an empty entry, which keeps m_before in step with
  // m_changing; check() pairs the two by index.
  for (const model::UuidBytes& uuid : m_changing) {
    const auto found = before.find(uuid);
    m_before.push_back(found == before.end() ? std::vector<std::string>() : found->second);
  }
}

std::vector<ListRoom::Placed> ListRoom::placesOf(const std::vector<model::UuidBytes>& uuids) const {
  std::vector<Placed> out;
  for (const auto& stored : data::IndependentTasksDao(m_database).placesOf(uuids)) {
    Placed placed{stored.uuid, {}};
    // A deleted task is on no list. Deleting one therefore counts as leaving its lists, and
    // bringing one back counts as arriving on them.
    if (stored.live) {
      placed.lists = data::listsOfRow(stored.place, m_zone);
    }
    out.push_back(std::move(placed));
  }
  return out;
}

// Reads the written tasks again and compares their lists with the snapshot. The first list over
// the bound, in the order in which lists first gained a task, is the one reported.
void ListRoom::check(const std::vector<model::UuidBytes>& added) const {
  std::map<model::UuidBytes, const std::vector<std::string>*> before;
  for (std::size_t i = 0; i < m_changing.size(); ++i) {
    before.emplace(m_changing[i], &m_before[i]);
  }
  std::vector<model::UuidBytes> written = m_changing;
  for (const model::UuidBytes& uuid : uniqueOf(added)) {
    // An id that is both changing and added is already in `written`; its snapshot still decides
    // whether it arrived.
    if (!before.contains(uuid)) {
      written.push_back(uuid);
    }
  }
  // Per list: how many came, and how many of the changing tasks left it.
  std::map<std::string, std::pair<std::size_t, std::size_t>> moves;
  std::vector<data::TaskList> order;
  const auto contains = [](const std::vector<std::string>& lists, const std::string& key) {
    return std::find(lists.begin(), lists.end(), key) != lists.end();
  };
  for (const Placed& placed : placesOf(written)) {
    const auto was = before.find(placed.uuid);
    static const std::vector<std::string> nowhere;
    const std::vector<std::string>& earlier = was == before.end() ? nowhere : *was->second;
    for (const data::TaskList& list : placed.lists) {
      // The count before the increment is 0 only at a list's first arrival, so each list enters
      // `order` once, even if departures had already created its entry.
      if (!contains(earlier, list.key()) && moves[list.key()].first++ == 0) {
        order.push_back(list);
      }
    }
    for (const std::string& key : earlier) {
      const bool stays =
          std::any_of(placed.lists.begin(), placed.lists.end(),
                      [&key](const data::TaskList& list) { return list.key() == key; });
      // Departures serve only to work out the earlier size for the message. A list that only lost
      // tasks never enters `order`, so a list already over the bound can still be emptied step by
      // step.
      if (!stays) {
        ++moves[key].second;
      }
    }
  }
  data::GlobalOrdersDao orders(m_database);
  for (const data::TaskList& list : order) {
    const auto [arrived, left] = moves[list.key()];
    const std::optional<model::DateTime> day = list.date();
    const std::size_t size = orders.listSize(day, m_zone);
    // The size is read after the write. With a bound of 10, a list of 9 that loses 1 and gains 3
    // now has 11, and 11 + 1 - 3 gives back the 9 held before. The std::min keeps the unsigned
    // subtraction from wrapping below zero.
    if (size > model::kMaxTasksPerDay) {
      // What it held before: the tasks now there, less those that came, with those that left.
      throw ListFullError(day, size + left - std::min(size + left, arrived), arrived);
    }
  }
}

std::optional<std::string> listSizeNotice(bool dated, std::size_t size, bool withDeleted,
                                          const services::AppLocalizations& texts) {
  const bool unlisted = size > model::kListReadLimit;
  // With the deleted ones counted, size says nothing about the bound on live tasks, so only
  // unlisted rows call for a notice.
  if (withDeleted ? !unlisted : size <= model::kMaxTasksPerDay) {
    return std::nullopt;
  }
  const std::string held = model::formatGroupedCount(size);
  const std::string bound = model::formatGroupedCount(model::kMaxTasksPerDay);
  // The subtraction is unsigned, so it is done only when size exceeds the limit: a limit of 500
  // and a size of 520 would give 20.
  const std::string hidden = model::formatGroupedCount(unlisted ? size - model::kListReadLimit : 0);
  std::string zh = dated ? "这一天有 " + held + " 条任务" : "无日期的任务有 " + held + " 条";
  std::string en =
      dated ? "This day holds " + held + " tasks" : "The tasks without a date number " + held;
  // Reached only when some tasks are unlisted, so the hidden count here is at least 1.
  if (withDeleted) {
    return texts.pick(zh + "（含已删除的）：其中 " + hidden +
                          " 条没有在这里列出。彻底删除或移走一些后，其余的就会列出。",
                      en + ", the deleted ones included: " + hidden +
                          " of them are not listed here. Delete some for good or move some, and "
                          "the others will be listed.");
  }
  zh += dated ? "，超过一天最多的 " + bound + " 条：" : "，超过最多的 " + bound + " 条：";
  en += dated ? ", more than the " + bound + " a day takes: "
              : ", more than the " + bound + " that list takes: ";
  if (unlisted) {
    return texts.pick(zh + "其中 " + hidden +
                          " 条没有在这里列出，也无法再添加、复制或移入任务。删除或移走一些后，"
                          "其余的就会列出。",
                      en + hidden +
                          " of them are not listed here, and no task can be added, copied or "
                          "moved here. Delete or move some, and the others will be listed.");
  }
  return texts.pick(zh + "删除或移走一些之前，无法在这里添加、复制或移入任务。",
                    en + "no task can be added, copied or moved here until some are deleted or "
                         "moved away.");
}

}  // namespace qm::engine
