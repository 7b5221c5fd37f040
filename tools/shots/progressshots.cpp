/*
 * Builds the shots of the progress accounts: the list, its add sheet, an account's editor and its
 * change log. seedAccounts fills the database with accounts of different modes and directions and
 * returns the id of the one that the editor and log shots open. progressShell seeds before it
 * shows the shell, so the accounts are stored by the time a page is built. Seeding is done once
 * for a database, so the shots can ask for it freely.
 */
#include "tools/shots/progressshots.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "data/appdatabase.h"
#include "data/taskprogressdao.h"
#include "model/progressdebtmodel.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/progress/progressaccountspage.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using namespace std::chrono_literals;

// The accounts and their changes, once per database; the first is the one the editor shows.
model::UuidBytes seedAccounts(ShotDatabase& shots) {
  // Static like the set below, so that a call for a database already seeded can still hand back
  // the id without a query.
  static std::optional<model::UuidBytes> first;
  static std::set<const ShotDatabase*> seeded;
  if (!seeded.insert(&shots).second) {
    return *first;
  }
  data::TaskProgressDao& dao = shots.database().taskProgressDao();
  // Covers the fields the accounts differ in and returns the id that insertSituation gives, which
  // the adjustments below need. The unit stays empty except for the distance account, the one that
  // passes "km".
  const auto add = [&dao](const char* name, model::ProgressDebtMode mode,
                          model::ProgressDebtDirection direction, std::int64_t seq,
                          std::optional<std::string> unit = std::nullopt) {
    model::ProgressDebtModel account;
    account.name = name;
    account.desc = "";
    account.mode = mode;
    account.direction = direction;
    account.seq = seq;
    account.unit = std::move(unit);
    return dao.insertSituation(account);
  };
  using Mode = model::ProgressDebtMode;
  using Direction = model::ProgressDebtDirection;
  using Reason = model::ProgressLogReason;
  // The seeded database holds one account already; it is the one the editor shows.
  const std::vector<model::ProgressDebtModel> present = dao.getSituations();
  // An account that is already stored is used as it is, and its front entry must carry an id. With
  // an empty table a time account is added in its place.
  const model::UuidBytes reading = present.empty()
                                       ? add("Reading 阅读", Mode::time, Direction::reverse, 1025)
                                       : *present.front().uuid;
  // Four changes with three different reasons, so that the log has variety. Together they move the
  // time by 45 - 30 - 1.5 - 25 = -11.5 minutes and the count by -2, on top of what the account
  // held.
  dao.adjustProgressAccount(reading, 45min, 0, Reason::manualAdjust);
  dao.adjustProgressAccount(reading, -30min, -1, Reason::taskLink);
  dao.adjustProgressAccount(reading, -90s, 0, Reason::taskDurationChanged);
  dao.adjustProgressAccount(reading, -25min, -1, Reason::taskLink);
  // Count accounts pass an empty duration and put the amount in the count: +12 here in the reverse
  // direction, -3 below in the forward one.
  const model::UuidBytes pushups = add("Push-ups 俯卧撑", Mode::count, Direction::reverse, 2049);
  dao.adjustProgressAccount(pushups, {}, 12, Reason::manualAdjust);
  const model::UuidBytes takeaway =
      add("Takeaway budget 外卖预算", Mode::count, Direction::forward, 3073);
  dao.adjustProgressAccount(takeaway, {}, -3, Reason::manualAdjust);
  // The counterpart in time: forward, with 125 minutes and a count of 0.
  const model::UuidBytes games = add("Games 游戏时间", Mode::time, Direction::forward, 4097);
  dao.adjustProgressAccount(games, 2h + 5min, 0, Reason::manualAdjust);
  const model::UuidBytes running =
      add("Running 跑步", Mode::customFloat, Direction::reverse, 5121, "km");
  // A customFloat account takes its amount from the last argument, here 12.5, so duration and
  // count stay empty and zero.
  dao.adjustProgressAccount(running, {}, 0, Reason::manualAdjust, std::nullopt, 12.5);
  // Set before the first return, which is what makes the dereference in the early return valid.
  first = reading;
  return reading;
}

ShellStage progressShell(Stage& stage, const std::string& location) {
  seedAccounts(stage.database);
  return showShell(stage, location);
}

}  // namespace

std::vector<Shot> progressShots() {
  std::vector<Shot> shots;
  shots.push_back(
      {"progress-list",
       [](Stage& stage) { progressShell(stage, std::string(pages::routes::kProgress)); }, true});
  shots.push_back({"progress-add",
                   [](Stage& stage) {
                     ShellStage shell = progressShell(stage, std::string(pages::routes::kProgress));
                     // The cast gives null if another page is current, and the shot then shows
                     // that page without the sheet.
                     if (auto* page = qobject_cast<pages::ProgressAccountsPage*>(
                             shell.window.pages()->currentPage())) {
                       page->openAddSheet();
                     }
                   },
                   false});
  shots.push_back({"progress-editor",
                   [](Stage& stage) {
                     // Called for the id. It does the seeding when this is the first shot over the
                     // database; the call inside progressShell then returns early.
                     const model::UuidBytes account = seedAccounts(stage.database);
                     ShellStage shell = progressShell(stage, std::string(pages::routes::kProgress));
                     shell.router.push(pages::routes::progressEditLocation(account));
                   },
                   true});
  shots.push_back({"progress-logs",
                   [](Stage& stage) {
                     const model::UuidBytes account = seedAccounts(stage.database);
                     ShellStage shell = progressShell(stage, std::string(pages::routes::kProgress));
                     // Time mode goes with the changes seeded for this account, whose amounts are
                     // durations.
                     shell.router.push(pages::routes::progressLogsLocation(
                         account, model::ProgressDebtMode::time, std::nullopt));
                   },
                   false});
  return shots;
}

}  // namespace qm::shots
