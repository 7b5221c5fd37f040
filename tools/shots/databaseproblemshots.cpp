/*
 * Lists scenes for a database file that the program refuses, plus one for a preferences file that
 * cannot be read. A refusal scene shows the shell at the home page and then has its window show
 * the notice, while the preferences notice is put on the stage by itself. The refusals are filled
 * in by hand, so no bad file is needed to provoke them.
 */
#include "tools/shots/databaseproblemshots.h"

#include <string>

#include "app/shell/mainwindow.h"
#include "app/shell/preferencesproblemnotice.h"
#include "engine/databaseopening.h"
#include "pages/common/routepaths.h"
#include "tools/shots/shellshots.h"

namespace qm::shots {

std::vector<Shot> databaseProblemShots() {
  // Turns a name and a refusal into a scene. The refusal is captured by value, because the scene
  // runs after the temporaries in the list below are gone.
  const auto shot = [](const char* name, engine::DatabaseRefusal refusal) {
    return Shot{
        name,
        [refusal](Stage& stage) {
          showShell(stage, std::string(pages::routes::kHome)).window.showDatabaseProblem(refusal);
        },
        true};
  };
  const std::string file = "/home/lin/Documents/quillmor.db";
  using Kind = engine::DatabaseRefusalKind;
  return {
      shot("database-problem-not-a-database",
           engine::DatabaseRefusal{.kind = Kind::notADatabase, .file = file}),
      shot("database-problem-newer-version",
           engine::DatabaseRefusal{
               .kind = Kind::newerVersion, .file = file, .storedVersion = 80, .knownVersion = 72}),
      shot("database-problem-not-writable",
           engine::DatabaseRefusal{.kind = Kind::notWritable, .file = file}),
      shot("database-problem-disk-full",
           engine::DatabaseRefusal{.kind = Kind::diskFull, .file = file}),
      shot("database-problem-link-into-missing-folder",
           engine::DatabaseRefusal{
               .kind = Kind::noFolder, .file = file, .linkedFolder = "/media/lin/USB/Quillmor"}),
      Shot{"preferences-problem-unreadable",
           [](Stage& stage) {
             stage.show(new app::PreferencesProblemNotice(
                 app::PreferencesProblem{.kind = model::PreferencesFileProblem::unreadable,
                                         .file = "/home/lin/.config/Quillmor/preferences.ini",
                                         .detail = "Permission denied"},
                 stage.texts));
           },
           true},
  };
}

}  // namespace qm::shots
