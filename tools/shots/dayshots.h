#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/shots/shellshots.h"
#include "tools/shots/shotrunner.h"

namespace qm::pages {
class MyDayPage;
}
namespace qm::state {
class ProviderContainer;
}

namespace qm::shots {

// The program's window at the location over the seeded days, once `prepare` set what the page
// reads, with the day list settled; the page is none when the location shows another page.
struct DayStage {
  ShellStage shell;
  pages::MyDayPage* page;
};
DayStage showDayPage(Stage& stage, const std::string& location,
                     const std::function<void(state::ProviderContainer&)>& prepare = {});

// My Day: today with done, timed, coloured, banner and nested tasks; a future day with the
// previews of plans; an empty day; the tasks without a date; a filtered day; the question before
// a task in the trash goes for good; the day selector; the multi-select page with nothing and
// with some rows selected.
std::vector<Shot> dayShots();

}  // namespace qm::shots
