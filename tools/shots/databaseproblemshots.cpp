#include "tools/shots/databaseproblemshots.h"

#include <string>

#include "app/shell/mainwindow.h"
#include "data/databasefile.h"
#include "pages/common/routepaths.h"
#include "tools/shots/shellshots.h"

namespace qm::shots {

std::vector<Shot> databaseProblemShots() {
  const auto shot = [](const char* name, data::DatabaseFileException refusal) {
    return Shot{
        name,
        [refusal](Stage& stage) {
          showShell(stage, std::string(pages::routes::kHome)).window.showDatabaseProblem(refusal);
        },
        true};
  };
  const std::filesystem::path file = "/home/lin/Documents/quillmor.db";
  using Problem = data::DatabaseFileProblem;
  return {
      shot("database-problem-not-a-database",
           data::DatabaseFileException(Problem::notADatabase, file)),
      shot("database-problem-newer-version",
           data::DatabaseFileException(Problem::newerVersion, file, {}, 0, 80, 72)),
      shot("database-problem-not-writable",
           data::DatabaseFileException(Problem::notWritable, file)),
  };
}

}  // namespace qm::shots
