#pragma once

#include <filesystem>

namespace qm::tools {

// Runs the writers of the trial against the database file, in a loop, until the process is
// killed or `limitSeconds` have passed: a day's generation from the daily plans, a whole-data
// import that overwrites the group of imported tasks (read and stored, as the import page has
// it, on a thread and a connection of its own), and a bulk move of that group to the next day;
// every so many days the generated days are removed together. Each step is announced in the
// event log ("op <step> <what>", then "done ..."), with the hooks' "W" and "C" lines between.
// The plans are stored first when the file has none. With killAtRowChange, the process kills
// itself with SIGKILL as it makes that row change of the run.
void runTrialWork(const std::filesystem::path& file, const std::filesystem::path& logFile,
                  double limitSeconds, long long killAtRowChange = 0);

}  // namespace qm::tools
