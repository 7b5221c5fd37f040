/*
 * Decides what the day list shows and how it responds, as plain values for a view to draw.
 * layoutDayList splits the items and arranges the rows, taskRowState works out the look and
 * actions of one task row, and dragMove turns row positions back into item positions using that
 * same layout. dayKindOf supplies the kind of day that firstViewScroll bases its jump on. The
 * remaining functions choose the generation line, the hints and the error text; generationLine
 * makes the choice that the day start line also follows.
 */
#include "engine/daytaskrows.h"

#include <algorithm>
#include <cmath>

#include "engine/apifailure.h"
#include "engine/daylist.h"
#include "engine/httptransport.h"
#include "model/compactduration.h"
#include "model/datefunctions.h"
#include "services/daystart.h"
#include "services/errormessage.h"
#include "state/asyncvalue.h"

namespace qm::engine {
namespace {

// What every text on a coloured fill reaches at least.
constexpr double kMinTextContrast = 4.5;

// Undoes the sRGB curve, which is a straight line for the darkest channels (up to 10 of 255) and a
// power above them. Luminance has to be summed from linear values: a channel of 128 gives about
// 0.216, not 0.5.
double linearChannel(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::vector<TaskRowSpec> buildTaskRows(const std::vector<model::TaskWrapper>& items,
                                       bool selectionMode, bool compact) {
  std::vector<TaskRowSpec> rows;
  rows.reserve(items.size());
  for (const model::TaskWrapper& item : items) {
    rows.push_back({.item = item,
                    .selectionMode = selectionMode,
                    .asSearchResult = false,
                    .compact = compact});
  }
  return rows;
}

// Turns one row into its leading control, colours, actions and detail texts. Selection mode is
// tested first, so it shows the selection toggle for search results and potential tasks too.
// Outside it, only a real task in the day's own list gets the done toggle.
TaskRowState taskRowState(const TaskRowSpec& row, bool chosen,
                          const services::AppLocalizations& l10n) {
  const model::TaskWrapper& item = row.item;
  const bool real = !item.isPTask();
  const bool deleted = item.isDeleted();
  const bool done = item.isDone();
  TaskRowState state;
  if (row.selectionMode) {
    state.leading = RowLeading::selectionToggle;
    state.checked = chosen;
  } else if (real && !row.asSearchResult) {
    state.leading = RowLeading::doneToggle;
    state.checked = done;
  }
  state.indented = item.parentId().has_value() && !row.compact;
  state.struckThrough = deleted;
  state.faded = !real;

  const std::optional<model::Color> colour =
      item.style() ? item.style()->color : std::optional<model::Color>();
  // The done state mutes the text only when there is no fill. On a fill the text colour is picked
  // for contrast, and a done item keeps it.
  if (colour) {
    state.fill = colour;
    state.textOnFill = textColorOn(*colour);
  } else {
    state.muted = done;
  }

  const RowActionEntry purge = rowActionEntry(RowAction::purge, l10n);
  const RowActionEntry restore = rowActionEntry(RowAction::restore, l10n);
  const RowActionEntry copy = rowActionEntry(RowAction::copy, l10n);
  const RowActionEntry remove = rowActionEntry(RowAction::remove, l10n);
  // Selection mode sets neither menu nor swipe actions. Search results keep the menu but get no
  // swipe.
  if (!row.selectionMode) {
    // Deleted is tested before real, so a deleted item offers purge and restore whichever kind it
    // is.
    if (deleted) {
      state.menu = {purge, restore};
    } else if (real) {
      state.menu = {copy, remove};
    } else {
      state.menu = {remove};
    }
    if (!row.asSearchResult) {
      if (deleted) {
        state.swipe = {purge, restore};
        state.swipeFraction = 0.5;
      } else if (real) {
        // The swipe order is the reverse of the menu order for a real task; for a deleted one both
        // orders are the same.
        state.swipe = {remove, copy};
        state.swipeFraction = 0.4;
      } else {
        state.swipe = {remove};
        state.swipeFraction = 0.25;
      }
      state.swipeLabels = !row.compact;
    }
  }

  // The duration may be the sum of the sub-items, so a parent without a time of its own can still
  // show one.
  if (const std::optional<model::Duration> duration = effectiveDuration(item);
      duration && duration->count() > 0) {
    state.durationText = model::formatDurationCompact(*duration);
  }
  if (const std::optional<model::DateTime> start = item.startTime()) {
    state.startText = model::formatHm(*start);
    // Set only inside the start time branch: an item with a notification id but no start shows no
    // clock.
    state.reminderClock = real && item.notificationId().has_value() && row.notificationsAvailable;
  }
  const bool hasSubs = item.subs() && !item.subs()->empty();
  state.hasSubtitle = state.durationText || state.startText || hasSubs;
  return state;
}

// The weights add up to 1, so white gives 1 and black 0. Alpha is not taken into account.
double relativeLuminance(model::Color color) {
  return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
         0.0722 * linearChannel(color.blue());
}

// Picks white or near-black, whichever contrasts more with the fill, and falls back to full black
// when neither is readable enough.
model::Color textColorOn(model::Color fill) {
  constexpr model::Color white{0xFFFFFFFFU};
  constexpr model::Color nearBlack{0xDD000000U};
  constexpr model::Color black{0xFF000000U};
  // WCAG contrast of a text of luminance `text` on the fill.
  const double under = relativeLuminance(fill);
  const auto contrast = [under](double text) {
    // Lighter over darker, so the order of the two does not matter. The 0.05 keeps the divisor
    // above zero and makes white against black 1.05 / 0.05 = 21.
    return (std::max(under, text) + 0.05) / (std::min(under, text) + 0.05);
  };
  // Near-black is seen as the fill darkened to the part its alpha leaves through.
  const auto through = [&](int shift) {
    const double channel = static_cast<double>((fill.argb >> shift) & 0xFFU);
    // An alpha of 0xDD is 221, which lets 34 of 255 through: on a white fill each channel shows as
    // 34, not 0.
    return static_cast<std::uint32_t>(std::lround(channel * (255 - nearBlack.alpha()) / 255.0))
           << shift;
  };
  const double nearBlackShown =
      relativeLuminance(model::Color{0xFF000000U | through(16) | through(8) | through(0)});
  const double onWhite = contrast(1.0);
  const double onNearBlack = contrast(nearBlackShown);
  // White reaches 4.5 up to a fill luminance of about 0.183. At that point full black reaches
  // about 4.67, so the fallback below still meets the minimum.
  if (std::max(onWhite, onNearBlack) >= kMinTextContrast) {
    return onWhite >= onNearBlack ? white : nearBlack;
  }
  // Around luminance 0.18 neither reaches 4.5:1; white did not, so the fill is light enough
  // for full black to.
  return black;
}

bool isBannerItem(const model::TaskWrapper& item) {
  const std::optional<model::StyleModel>& style = item.style();
  return style && style->showInBanner.value_or(false);
}

// Each row holds a kind and an index, and the kind tells which list the index belongs to. One
// banner item and two others under an active filter give banner 0, the filter banner, task 0, task
// 1 and the footer. In selection mode banner items stay among the tasks in their original order,
// and there is no filter banner or footer.
DayListLayout layoutDayList(const std::vector<model::TaskWrapper>& items, bool selectionMode,
                            bool filterActive, const services::AppLocalizations& l10n) {
  DayListLayout layout;
  if (selectionMode) {
    layout.listItems = items;
  } else {
    // Room for all of them at once: the items of a long day are large.
    layout.listItems.reserve(items.size());
    for (const model::TaskWrapper& item : items) {
      (isBannerItem(item) ? layout.bannerItems : layout.listItems).push_back(item);
    }
    layout.reorderable = !filterActive;
  }
  // The 2 extra places are for the filter banner and the footer.
  layout.rows.reserve(layout.bannerItems.size() + layout.listItems.size() + 2);
  for (std::size_t i = 0; i < layout.bannerItems.size(); ++i) {
    layout.rows.push_back({DayListRowKind::banner, i});
  }
  if (!selectionMode && filterActive) {
    layout.rows.push_back({DayListRowKind::filterBanner, 0});
  }
  for (std::size_t i = 0; i < layout.listItems.size(); ++i) {
    layout.rows.push_back({DayListRowKind::task, i});
  }
  if (!selectionMode) {
    layout.rows.push_back({DayListRowKind::footer, 0});
    // Counts the list items only; banner items are not part of the number.
    layout.footerText = dayListFooterText(layout.listItems.size(), l10n);
  }
  return layout;
}

std::string dayListFooterText(std::size_t listItemCount, const services::AppLocalizations& l10n) {
  if (listItemCount == 0) {
    return l10n.pick("今天没有任务", "No tasks for today");
  }
  return std::to_string(listItemCount) + " " + l10n.pick("任务", "Task");
}

std::string dayListEmptyHint(const services::AppLocalizations& l10n) {
  return l10n.pick("按 Ctrl+N 或点下方的添加任务栏添加任务",
                   "Press Ctrl+N or the add-task bar below to add a task");
}

// dropRow names the row before which the item is dropped. With a banner at row 0, tasks at rows 1
// to 3 and the footer at 4, dragging row 1 to row 4 gives a move from 0 to 3. The new index is
// counted with the dragged item still in its old place, so 3 means after the last of three.
std::optional<ItemMove> dragMove(const DayListLayout& layout, std::size_t fromRow,
                                 std::size_t dropRow) {
  if (!layout.reorderable || fromRow >= layout.rows.size() ||
      layout.rows[fromRow].kind != DayListRowKind::task) {
    return std::nullopt;
  }
  const auto firstTask =
      std::find_if(layout.rows.begin(), layout.rows.end(),
                   [](const DayListRow& row) { return row.kind == DayListRowKind::task; });
  // A task row is sure to be found because fromRow is one. Task rows are contiguous, so fromRow is
  // never below first and the subtraction cannot wrap.
  const auto first = static_cast<std::size_t>(firstTask - layout.rows.begin());
  const std::size_t count = layout.listItems.size();
  const std::size_t oldIndex = fromRow - first;
  // Drops on banner rows count as before the first task, drops on the footer or beyond as after
  // the last.
  const std::size_t newIndex = std::clamp(dropRow, first, first + count) - first;
  // Before itself or before the row after it: the row stays where it was.
  if (newIndex == oldIndex || newIndex == oldIndex + 1) {
    return std::nullopt;
  }
  return ItemMove{oldIndex, newIndex};
}

DayKind dayKindOf(bool dateIsUnspecified, const model::DateTime& selected,
                  const model::DateTime& now) {
  // Comes first because the selected date has no say while the tasks without a date are shown.
  if (dateIsUnspecified) {
    return DayKind::unspecified;
  }
  if (model::isSameDay(selected, now)) {
    return DayKind::today;
  }
  return isBeforeDay(selected, now) ? DayKind::past : DayKind::future;
}

// A past day jumps to its end, and today jumps past its leading done items. The flag is marked for
// clearing on both, even when the list turns out to need no jump.
FirstViewScroll firstViewScroll(const std::vector<model::TaskWrapper>& listItems, DayKind kind,
                                bool isFirstView) {
  if (kind == DayKind::unspecified || kind == DayKind::future || !isFirstView) {
    return {};
  }
  FirstViewScroll scroll{.clearFlag = true};
  if (kind == DayKind::past) {
    scroll.jump = FirstViewScroll::Jump::toEnd;
    return scroll;
  }
  // The last eight rows fill the view anyway; a leading done run before them is skipped.
  std::size_t doneRun = 0;
  // Written as doneRun + 8 because size() - 8 would wrap around for a list of fewer than eight
  // items.
  while (doneRun + 8 < listItems.size() && listItems[doneRun].isDone()) {
    ++doneRun;
  }
  // k is the last done item of the run, and only k > 0 moves.
  if (doneRun >= 2) {
    // The cap keeps the conversion to int in range.
    const auto k = static_cast<int>(std::min<std::size_t>(doneRun - 1, 1'000'000));
    scroll.jump = FirstViewScroll::Jump::toOffset;
    // With 20 items of which the first 5 are done, k is 4 and the offset is 3.5 rows: the last
    // done item is fully in view, with half a row above it as a sign that there is more.
    scroll.offsetPx = k * kDayRowHeightPx - kDayRowHeightPx / 2;
  }
  return scroll;
}

// The line appears in two cases: today has not been generated, or a future day has no potential
// tasks. The checks after that run by priority: running work hides everything else, and having no
// plans outweighs the result of the last run.
GenerationLine generationLine(const GenerationInputs& inputs) {
  const bool today = model::isSameDay(inputs.date, inputs.now);
  const bool notGenerated = today && inputs.notGenerated;
  const bool future = !today && !isBeforeDay(inputs.date, inputs.now);
  const bool noPotential = future && !notGenerated && inputs.potentialTasksEmpty;
  if (!notGenerated && !noPotential) {
    return GenerationLine::none;
  }
  if (inputs.generating) {
    return GenerationLine::progress;
  }
  if (inputs.noPlans) {
    return GenerationLine::noPlans;
  }
  // Only a last count of exactly 0 replaces the offer to generate or view.
  if (inputs.lastCountForDate == 0) {
    return GenerationLine::noTasksGenerated;
  }
  // Past the first return one of the two cases holds, so without notGenerated this is the future
  // day.
  return notGenerated ? GenerationLine::generateToday : GenerationLine::viewPlanned;
}

std::string generationLineText(GenerationLine line, const services::AppLocalizations& l10n) {
  switch (line) {
    case GenerationLine::noTasksGenerated:
      return l10n.pick("无任务生成", "No tasks generated");
    case GenerationLine::generateToday:
      return l10n.pick("生成今天计划中的事", "Generate today's tasks from plans");
    case GenerationLine::viewPlanned:
      return l10n.pick("查看这一天计划中的事", "View planned tasks for this day");
    case GenerationLine::noPlans:
      return l10n.pick("还没有计划：在“计划清单”中点 + 按钮或按 Ctrl+N 添加",
                       "No plans yet: add one in My Plans with the + button or Ctrl+N");
    // Both give an empty text. Naming them instead of using a default lets a compiler warn when a
    // new line kind is not handled.
    case GenerationLine::none:
    case GenerationLine::progress:
      break;
  }
  return std::string();
}

std::string dayStartLineText(const GenerationInputs& inputs, const model::SettingsModel& settings,
                             const services::AppLocalizations& l10n) {
  // Asks generationLine first, so the hint appears only beside the offer to generate today, and
  // only until the day start has passed.
  if (generationLine(inputs) != GenerationLine::generateToday ||
      services::isAfterDayStart(settings, inputs.now)) {
    return std::string();
  }
  const std::string start =
      model::formatHm(settings.dayStartTime.value_or(services::defaultDayStartTime()));
  return l10n.pick("今天的任务在日开始时间 " + start + " 之后从计划生成",
                   "Today's tasks come from your plans after " + start + ", the day start time");
}

// Timeouts and network failures get a fixed sentence; anything else goes to errorMessage behind an
// "Error" label.
std::string dayListErrorText(const std::exception_ptr& error,
                             const services::AppLocalizations& l10n) {
  enum class Reason { timeout, network, other };
  Reason reason = Reason::other;
  try {
    // Rethrowing is how the type behind an exception_ptr is found. Rethrowing a null pointer is
    // not allowed, so it is skipped and the reason stays other.
    if (error) {
      std::rethrow_exception(error);
    }
  } catch (const HttpTransportError& e) {
    // Any transport error that is not a timeout counts as a network problem, whereas an ApiFailure
    // has to be of the connection kind to do so.
    reason = e.kind() == HttpTransportError::Kind::timeout ? Reason::timeout : Reason::network;
  } catch (const ApiFailure& e) {
    // The inference client turns a request without answer into a failure of that kind.
    if (e.kind() == ApiFailure::Kind::timeout) {
      reason = Reason::timeout;
    } else if (e.kind() == ApiFailure::Kind::connection) {
      reason = Reason::network;
    }
  } catch (...) {
  }
  switch (reason) {
    case Reason::timeout:
      return l10n.pick("连接超时，请重试。", "Connection timeout. Please try again.");
    case Reason::network:
      return l10n.pick("网络错误，请检查网络连接。",
                       "Network error. Please check your connection.");
    case Reason::other:
      break;
  }
  return l10n.pick("错误", "Error") + ": " + services::errorMessage(error, l10n);
}

}  // namespace qm::engine
