#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/rowactions.h"
#include "model/color.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "model/taskwrapper.h"
#include "services/applocalizations.h"

// What the day task list shows, without its widgets: the rows in order, each row's state and
// actions, the footer, the error texts, the first-view scroll and where a dragged row lands.
namespace qm::engine {

// ---- Rows ------------------------------------------------------------------------------------

// One task row: the item and how the list shows it.
struct TaskRowSpec {
  model::TaskWrapper item;
  bool selectionMode = false;
  bool asSearchResult = false;
  bool compact = false;
  // A stored reminder shows its clock only while reminders can reach the desktop.
  bool notificationsAvailable = true;
};

// One row per item, in list order, never as a search result.
std::vector<TaskRowSpec> buildTaskRows(const std::vector<model::TaskWrapper>& items,
                                       bool selectionMode = false, bool compact = false);

enum class RowLeading { none, doneToggle, selectionToggle };

// What a row draws and offers.
struct TaskRowState {
  RowLeading leading = RowLeading::none;
  // The toggle's state: done for the done toggle, chosen for the selection toggle.
  bool checked = false;
  bool indented = false;
  bool struckThrough = false;
  // A potential task: faded, without the shadow of a real task's row.
  bool faded = false;
  // A done task without colour of its own takes the muted background and text.
  bool muted = false;
  // The style's colour the row is drawn on (faded when done), and the text colour on it.
  std::optional<model::Color> fill{};
  std::optional<model::Color> textOnFill{};
  std::vector<RowActionEntry> menu{};
  // Swipe actions and the pane's width as a fraction of the row; none for a search result.
  std::vector<RowActionEntry> swipe{};
  double swipeFraction = 0;
  bool swipeLabels = false;
  // The subtitle's spans: the compact duration, the start's "HH:MM" and whether its clock is
  // the one of a set reminder; no subtitle line at all when hasSubtitle is false.
  std::optional<std::string> durationText{};
  std::optional<std::string> startText{};
  bool reminderClock = false;
  bool hasSubtitle = false;
};

// `chosen` tells, in selection mode, whether the item's uuid is in the selection.
TaskRowState taskRowState(const TaskRowSpec& row, bool chosen,
                          const services::AppLocalizations& l10n);

// WCAG relative luminance of the colour's red, green and blue (alpha ignored), 0 to 1.
double relativeLuminance(model::Color color);
// White or black at alpha 221, whichever stands out more from the colour (alpha ignored); full
// black where neither reaches 4.5:1 (near luminance 0.18).
model::Color textColorOn(model::Color fill);

// ---- The list --------------------------------------------------------------------------------

// Whether the item's style (the plan's for a potential task) puts it in the banner.
bool isBannerItem(const model::TaskWrapper& item);

enum class DayListRowKind { banner, filterBanner, task, footer };

struct DayListRow {
  DayListRowKind kind;
  // The index into bannerItems for a banner row, into listItems for a task row.
  std::size_t index = 0;
  friend bool operator==(const DayListRow&, const DayListRow&) = default;
};

struct DayListLayout {
  std::vector<model::TaskWrapper> bannerItems{};
  // The items of the task rows: banner items excluded, except in selection mode.
  std::vector<model::TaskWrapper> listItems{};
  std::vector<DayListRow> rows{};
  std::string footerText{};
  // Rows may be dragged: normal mode without an active filter.
  bool reorderable = false;
};

// Normal mode: a banner row per banner item, the filter banner while the filter is active, a
// task row per list item, the footer. Selection mode: a task row per item, nothing else.
DayListLayout layoutDayList(const std::vector<model::TaskWrapper>& items, bool selectionMode,
                            bool filterActive, const services::AppLocalizations& l10n);

// "3 Task" (the English word stays singular), or "No tasks for today" for none.
std::string dayListFooterText(std::size_t listItemCount, const services::AppLocalizations& l10n);
// What an empty day list (no filter) says under its footer: how to add a task.
std::string dayListEmptyHint(const services::AppLocalizations& l10n);

// The indices moveTaskItem takes: the item at oldIndex of listItems dropped at newIndex, which
// still counts the moved item in its old place.
struct ItemMove {
  std::size_t oldIndex = 0;
  std::size_t newIndex = 0;
  friend bool operator==(const ItemMove&, const ItemMove&) = default;
};

// A task row dragged from `fromRow` and dropped before `dropRow` (rows of the layout; past the
// last task row counts as after it, before the first as before it). None when the list cannot
// be reordered, the dragged row is no task row, or the drop leaves the row where it was.
std::optional<ItemMove> dragMove(const DayListLayout& layout, std::size_t fromRow,
                                 std::size_t dropRow);

// ---- Day kind and the first-view scroll ------------------------------------------------------

enum class DayKind { unspecified, past, today, future };

DayKind dayKindOf(bool dateIsUnspecified, const model::DateTime& selected,
                  const model::DateTime& now);

// Every row of the day list is taken as this high.
inline constexpr int kDayRowHeightPx = 88;

struct FirstViewScroll {
  enum class Jump { none, toEnd, toOffset };
  Jump jump = Jump::none;
  int offsetPx = 0;
  // isFirstViewMyDayProvider becomes false.
  bool clearFlag = false;
  friend bool operator==(const FirstViewScroll&, const FirstViewScroll&) = default;
};

// The scroll after the first build of a chosen day, over the list items: past days go to the
// end, today to the last done item of a leading done run (k × 88 - 44 for k > 0, examining all
// but the last eight items); future days and the tasks without a date keep the flag.
FirstViewScroll firstViewScroll(const std::vector<model::TaskWrapper>& listItems, DayKind kind,
                                bool isFirstView);

// ---- Footer of the list (ListHeader) ---------------------------------------------------------

// noPlans: no plan is stored, so there is nothing to generate; the line says how to add one.
enum class GenerationLine { none, progress, noTasksGenerated, generateToday, viewPlanned, noPlans };

struct GenerationInputs {
  model::DateTime date;
  model::DateTime now;
  // notGenTasksProvider and pTasksIsEmptyProvider have data true (loading counts as false).
  bool notGenerated = false;
  bool potentialTasksEmpty = false;
  // todayTaskGenerateProvider is loading.
  bool generating = false;
  // The generator's last count when it ran for this date.
  std::optional<std::int64_t> lastCountForDate{};
  // hasPlansProvider has data false (loading counts as having plans).
  bool noPlans = false;
};

// The generation line of a task list footer with a date.
GenerationLine generationLine(const GenerationInputs& inputs);
// Its text; "" for none and progress.
std::string generationLineText(GenerationLine line, const services::AppLocalizations& l10n);
// Below a generation line of today that is not generated yet, while the day start time of the
// settings has not passed: when today's tasks come. "" otherwise, and when there are no plans.
std::string dayStartLineText(const GenerationInputs& inputs, const model::SettingsModel& settings,
                             const services::AppLocalizations& l10n);

// ---- Failures --------------------------------------------------------------------------------

// The text a failed load or action shows: the time-out and network texts for a request that got
// no answer (or an inference failure for that reason), else "Error: " and the failure's text.
std::string dayListErrorText(const std::exception_ptr& error,
                             const services::AppLocalizations& l10n);

}  // namespace qm::engine
