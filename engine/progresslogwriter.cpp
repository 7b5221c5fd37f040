/*
 * Translates changes to tasks into adjustments of the progress accounts they link to, a task being
 * worth its time taken plus one occurrence. addTaskProgressLog applies a whole task with the sign
 * its caller gives, while syncProgressLinkOnEdit compares the task before and after an edit and
 * records only what moved. Negating and subtracting times is checked for overflow before the
 * result reaches adjustProgressAccount.
 */
#include "engine/progresslogwriter.h"

#include <optional>
#include <stdexcept>

#include "data/appdatabase.h"
#include "data/taskprogressdao.h"
#include "model/duration.h"
#include "model/uuidbytes.h"

namespace qm::engine {
namespace {

// A task without a recorded time counts as zero, so it can still add its one occurrence.
model::Duration timeTakenOf(const model::Task& task) {
  if (!task.style || !task.style->timeTaken) {
    return model::Duration::zero();
  }
  return *task.style->timeTaken;
}

// Time taken comes from stored and imported rows: any 64-bit count of microseconds.
model::Duration times(model::Duration duration, int sign) {
  model::Duration::rep out = 0;
  // With a sign of -1 only the smallest 64-bit count fails, as its positive counterpart does not
  // exist.
  if (__builtin_mul_overflow(duration.count(), static_cast<model::Duration::rep>(sign), &out)) {
    throw std::overflow_error("Task time taken is out of range");
  }
  return model::Duration(out);
}

model::Duration minus(model::Duration a, model::Duration b) {
  model::Duration::rep out = 0;
  if (__builtin_sub_overflow(a.count(), b.count(), &out)) {
    throw std::overflow_error("Task time taken is out of range");
  }
  return model::Duration(out);
}

// What a task adds to an account: its time taken and one time, while it is not in the trash.
struct Share {
  model::UuidBytes account;
  model::Duration timeTaken;
};

std::optional<Share> shareOf(const model::Task& task) {
  const std::optional<model::UuidBytes> account = model::linkIdOrNone(task.link.progressId);
  if (!account || task.deleted) {
    return std::nullopt;
  }
  return Share{*account, timeTakenOf(task)};
}

}  // namespace

// Unlike shareOf, this does not look at task.deleted, so a task already marked deleted can still
// be taken off its account. The sign drives both figures: 30 minutes with -1 gives -30 minutes and
// -1 times.
void addTaskProgressLog(data::AppDatabase& database, const model::Task& task, int sign,
                        model::ProgressLogReason reason) {
  const std::optional<model::UuidBytes> account = model::linkIdOrNone(task.link.progressId);
  if (!account) {
    return;
  }
  data::TaskProgressDao(database).adjustProgressAccount(*account, times(timeTakenOf(task), sign),
                                                        sign, reason);
}

void syncProgressLinkOnEdit(data::AppDatabase& database, const model::Task& loaded,
                            const model::Task& edited) {
  const std::optional<Share> before = shareOf(loaded);
  const std::optional<Share> after = shareOf(edited);
  const data::TaskProgressDao progress(database);
  // One transaction covers both halves of a move, so the old account does not lose the share
  // without the new one gaining it.
  database.transaction([&] {
    // Same account on both sides: 20 minutes edited to 35 records +15 minutes and 0 times, and an
    // unchanged time records nothing.
    if (before && after && before->account == after->account) {
      const model::Duration change = minus(after->timeTaken, before->timeTaken);
      if (change != model::Duration::zero()) {
        progress.adjustProgressAccount(after->account, change, 0,
                                       model::ProgressLogReason::taskDurationChanged);
      }
      return;
    }
    // The loaded time is taken off, not the edited one, since that is what the old account
    // received. Marking a linked task deleted in the edit also ends up here, as shareOf then gives
    // no share after it.
    if (before) {
      progress.adjustProgressAccount(before->account, times(before->timeTaken, -1), -1,
                                     model::ProgressLogReason::taskUnlink);
    }
    if (after) {
      progress.adjustProgressAccount(after->account, after->timeTaken, 1,
                                     model::ProgressLogReason::taskLink);
    }
  });
}

}  // namespace qm::engine
