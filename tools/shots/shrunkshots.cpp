#include "tools/shots/shrunkshots.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <string_view>

#include "pages/common/uimetrics.h"

namespace qm::shots {
namespace {

// One of each page and of each kind of dialog the window holds (the pickers of the sections
// stand over a page of the shots' own, made for the default width).
constexpr std::array<std::string_view, 30> kShrunk{
    "day-today",
    "day-empty",
    "empty-my-task",
    "day-selector",
    "newitem-sheet",
    "filter-sheet",
    "multiselect-some",
    "task-edit",
    "dialog-confirm-delete",
    "plans-overview",
    "plans-category",
    "plans-category-editor",
    "plan-edit-weekly",
    "trigger-add-menu",
    "trigger-daily",
    "trigger-weekly",
    "trigger-monthly-last",
    "trigger-yearly-date",
    "trigger-whatif",
    "progress-list",
    "progress-editor",
    "search-results",
    "settings-language-region",
    "settings-appearance",
    "settings-export",
    "settings-about",
    "settings-timezone-picker",
    "shell-menu",
    "shell-licenses",
    "shell-license-detail",
};

void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
}

}  // namespace

std::vector<Shot> shrunkShots(const std::vector<Shot>& shots) {
  std::vector<Shot> shrunk;
  for (const Shot& shot : shots) {
    if (std::find(kShrunk.begin(), kShrunk.end(), shot.name) == kShrunk.end()) {
      continue;
    }
    shrunk.push_back({shot.name + "-shrunk",
                      [stage = shot.stage](Stage& at) {
                        stage(at);
                        settle();
                        at.window.resize(pages::ui::kWindowMinWidth, pages::ui::kShotHeight);
                        settle();
                      },
                      true});
  }
  return shrunk;
}

}  // namespace qm::shots
