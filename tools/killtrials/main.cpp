// quillmor-killtrial: the writer and the checker of the kill trials (killtrials.sh).
//   quillmor-killtrial run FILE LOG [SECONDS [ROW]]
//       writes in a loop until killed, at most SECONDS (60); with ROW it kills itself with SIGKILL
//       as it makes that row change
//   quillmor-killtrial check FILE LOG
//       reopens FILE after the kill and checks it; prints "ok <kill point> <step>" and exits 0
//       when it is sound, else prints each fault and exits 1
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "model/logger.h"
#include "tools/killtrials/trialcheck.h"
#include "tools/killtrials/trialwork.h"

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if ((mode != "run" && mode != "check") || argc < 4) {
    std::fprintf(stderr, "usage: %s run FILE LOG [SECONDS [ROW]] | check FILE LOG\n", argv[0]);
    return 2;
  }
  // The trials' own lines are the output; the program's warnings would only crowd them.
  qm::model::setLogSink([](qm::model::LogLevel level, std::string_view message) {
    if (level == qm::model::LogLevel::error) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }
  });
  try {
    if (mode == "run") {
      qm::tools::runTrialWork(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 60.0,
                              argc > 5 ? std::atoll(argv[5]) : 0);
      return 0;
    }
    const qm::tools::TrialCheck check = qm::tools::checkTrialFile(argv[2], argv[3]);
    if (!check.faults.empty()) {
      for (const std::string& fault : check.faults) {
        std::printf("FAULT %s (killed %s %s)\n", fault.c_str(), killPointName(check.point),
                    check.step.c_str());
      }
      return 1;
    }
    std::printf("ok %s %s\n", killPointName(check.point), check.step.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmor-killtrial: %s\n", e.what());
    return 2;
  }
}
