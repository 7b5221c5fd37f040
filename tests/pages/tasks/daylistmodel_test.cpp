/*
 * Feeds lists of wrapped tasks to a DayListModel and checks the rows it lays out, the signals it
 * sends when a second list replaces the first, and how TaskRowDelegate places, hits and paints
 * those rows. The helpers derive an item's uuid from a small number, so the same number in two
 * lists means the same item, and the change tests rest on that. A model tester watches the
 * fixture's model throughout. The geometry tests pass model rows to the delegate's static
 * functions with a fixed rectangle, so they need no view.
 */
#include "pages/tasks/daylistmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <string>
#include <vector>

#include "model/color.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/ptask.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "model/taskwrapper.h"
#include "pages/common/cardcolors.h"
#include "pages/common/theme.h"
#include "pages/tasks/taskrowdelegate.h"
#include "services/applocalizations.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/uuids.h"

namespace qm::pages {
namespace {

using engine::DayListRowKind;

// The id fixes both the identity and the sequence number: id 3 gives seq 3 * 1024 = 3072, and the
// wrapper gets the same seq as the task. Tests later find the row through test::uuidNo with the
// same id.
model::TaskWrapper listTask(std::uint8_t id, std::string content, bool done = false,
                            std::optional<model::StyleModel> style = std::nullopt) {
  model::Task task;
  task.uuid = test::uuidNo(id);
  task.content = std::move(content);
  task.done = done;
  task.style = std::move(style);
  task.seq = id * 1024;
  return model::TaskWrapper::task(task.seq, task);
}

// The showInBanner style is all that sets this item apart from a plain task. It lifts the item out
// of the task rows in the normal mode and has no such effect in selection mode.
model::TaskWrapper bannerTask(std::uint8_t id, std::string content) {
  model::StyleModel style;
  style.showInBanner = true;
  return listTask(id, std::move(content), false, style);
}

// Wraps a PTask with a default Plan, so the row has no colour from its plan. The uuid and seq
// follow the same scheme as listTask, which lets both kinds share one list without clashing as
// long as the ids differ.
model::TaskWrapper previewTask(std::uint8_t id, std::string content) {
  model::PTask pTask;
  pTask.uuid = test::uuidNo(id);
  pTask.content = std::move(content);
  return model::TaskWrapper::pTask(id * 1024, pTask, model::Plan{});
}

// Reads the display role of all rows, not just the tasks: the filter banner gives an empty string
// and the footer its count, such as "2 Task". A changed footer therefore shows up in these
// comparisons too.
std::vector<std::string> shownTitles(const DayListModel& model) {
  std::vector<std::string> titles;
  for (int row = 0; row < model.rowCount(); ++row) {
    titles.push_back(model.index(row).data().toString().toStdString());
  }
  return titles;
}

struct DayListModelTest : testing::Test {
  DayListModelTest() { test::widgetApplication(); }
  // Members are built in the order they are declared: the model needs the texts, and the tester
  // needs the model, so this order must stay.
  const services::AppLocalizations& texts = services::lookupAppLocalizations("en");
  DayListModel model{texts, false};
  // Checks the model's indexes and row signals for consistency as they happen. In Fatal mode a
  // broken insert, remove or move aborts the run instead of just logging.
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(DayListModelTest, LaysOutBannerItemsTheFilterBannerTheTasksAndTheFooter) {
  // The banner item leaves its place in the middle and goes to row 0, and the true flag adds the
  // filter banner at row 1. Tasks 1 and 3 follow at rows 2 and 3 and the footer at row 4. Its "2
  // Task" leaves the banner item out of the count.
  model.setItems({listTask(1, "a"), bannerTask(2, "party"), listTask(3, "b")}, true);
  std::vector<DayListRowKind> kinds;
  for (int row = 0; row < model.rowCount(); ++row) {
    kinds.push_back(
        static_cast<DayListRowKind>(model.index(row).data(DayListModel::KindRole).toInt()));
  }
  EXPECT_EQ(kinds, (std::vector<DayListRowKind>{DayListRowKind::banner,
                                                DayListRowKind::filterBanner, DayListRowKind::task,
                                                DayListRowKind::task, DayListRowKind::footer}));
  EXPECT_EQ(shownTitles(model), (std::vector<std::string>{"party", "", "a", "b", "2 Task"}));
  EXPECT_EQ(model.rowOfKind(DayListRowKind::footer), 4);
  EXPECT_EQ(model.rowOfItem(test::uuidNo(3)), 3);
  EXPECT_EQ(model.rowOfItem(test::uuidNo(2)), -1) << "a banner item is not a task row";
  // Only task rows take the keyboard's current row.
  EXPECT_FALSE(model.flags(model.index(0)).testFlag(Qt::ItemIsSelectable));
  EXPECT_TRUE(model.flags(model.index(2)).testFlag(Qt::ItemIsSelectable));
}

TEST_F(DayListModelTest, SelectionModeListsEveryItemWithItsChosenState) {
  DayListModel chooser(texts, true);
  QAbstractItemModelTester check(&chooser, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The same banner style and filter flag as in the normal layout, yet the two items give exactly
  // two rows: no filter banner, no footer, and the banner item stays in the list where it can be
  // chosen.
  chooser.setItems({bannerTask(1, "party"), listTask(2, "a")}, true);
  chooser.setChosen({test::uuidNo(2)});
  ASSERT_EQ(chooser.rowCount(), 2);
  EXPECT_FALSE(chooser.index(0).data(DayListModel::ChosenRole).toBool());
  EXPECT_TRUE(chooser.index(1).data(DayListModel::ChosenRole).toBool());
  EXPECT_EQ(chooser.rowAt(1).state.leading, engine::RowLeading::selectionToggle);
}

// What a new list does to the rows the view has: the signals a list model sends.
struct Change {
  const char* name;
  std::vector<model::TaskWrapper> before;
  std::vector<model::TaskWrapper> after;
  // These four numbers count signals, not rows, and one signal can cover a range: in
  // EverythingReplaced two new rows arrive with a single insert.
  int inserted;
  int removed;
  int moved;
  int changed;
  // GoogleTest finds this function by argument-dependent lookup and prints the case's name, where
  // it would otherwise dump the bytes of the struct.
  friend void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }
};

class DayListModelChange : public DayListModelTest, public testing::WithParamInterface<Change> {};

TEST_P(DayListModelChange, ArrivesAsRowChangesNotAsAReset) {
  const Change& change = GetParam();
  // The first list goes in before the spies exist, so they count what the second list causes and
  // nothing else.
  model.setItems(change.before, false);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  model.setItems(change.after, false);
  // A reset would make a view drop its current row and selection, which is why even a complete
  // replacement has to arrive as a remove and an insert.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(inserts.count(), change.inserted);
  EXPECT_EQ(removes.count(), change.removed);
  EXPECT_EQ(moves.count(), change.moved);
  EXPECT_EQ(changes.count(), change.changed);
  // Whatever the signals, the rows end up as a fresh model lays them out.
  DayListModel fresh(texts, false);
  fresh.setItems(change.after, false);
  EXPECT_EQ(shownTitles(model), shownTitles(fresh));
  // A row kept from before shows its own item of the new list, drawn as a fresh row would be.
  for (int row = 0; row < fresh.rowCount(); ++row) {
    EXPECT_EQ(model.index(row).data(DayListModel::DoneRole),
              fresh.index(row).data(DayListModel::DoneRole))
        << row;
    EXPECT_EQ(model.rowAt(row).state.struckThrough, fresh.rowAt(row).state.struckThrough) << row;
    // Rows hold pointers into the layout's own item vector. A row kept across setItems must be
    // pointed at the new vector, or it would refer to the old one that is gone. Rows without an
    // item, such as the footer, are skipped.
    if (model.rowAt(row).item) {
      const auto& items = model.layout().listItems;
      EXPECT_TRUE(model.rowAt(row).item >= items.data() &&
                  model.rowAt(row).item < items.data() + items.size())
          << "row " << row << " points into the new list";
    }
  }
}

// A move leaves the length alone, so the footer keeps its "3 Task" and no dataChanged is due.
// ATaskGone goes from "3 Task" to "2 Task": one removal and one change. EverythingReplaced has two
// tasks before and after, so its footer stays still. TheFirstTaskOfTheDay starts from an empty
// list that already has a footer, hence the one change beside the insert.
INSTANTIATE_TEST_SUITE_P(
    Lists, DayListModelChange,
    testing::Values(
        // The footer's count changes with every list of another length.
        Change{"OneTaskDone",
               {listTask(1, "a"), listTask(2, "b")},
               {listTask(1, "a", true), listTask(2, "b")},
               0,
               0,
               0,
               1},
        Change{"NothingChanged", {listTask(1, "a")}, {listTask(1, "a")}, 0, 0, 0, 0},
        Change{"ATaskAdded", {listTask(1, "a")}, {listTask(1, "a"), listTask(2, "b")}, 1, 0, 0, 1},
        Change{"ATaskGone",
               {listTask(1, "a"), listTask(2, "b"), listTask(3, "c")},
               {listTask(1, "a"), listTask(3, "c")},
               0,
               1,
               0,
               1},
        Change{"ATaskMovedDown",
               {listTask(1, "a"), listTask(2, "b"), listTask(3, "c")},
               {listTask(2, "b"), listTask(3, "c"), listTask(1, "a")},
               0,
               0,
               1,
               0},
        Change{"ATaskMovedUp",
               {listTask(1, "a"), listTask(2, "b"), listTask(3, "c")},
               {listTask(3, "c"), listTask(1, "a"), listTask(2, "b")},
               0,
               0,
               1,
               0},
        Change{"TwoSwappedInALongerList",
               {listTask(1, "a"), listTask(2, "b"), listTask(3, "c"), listTask(4, "d")},
               {listTask(1, "a"), listTask(3, "c"), listTask(2, "b"), listTask(4, "d")},
               0,
               0,
               1,
               0},
        Change{"EverythingReplaced",
               {listTask(1, "a"), listTask(2, "b")},
               {listTask(3, "c"), listTask(4, "d")},
               1,
               1,
               0,
               0},
        Change{"TheFirstTaskOfTheDay", {}, {listTask(1, "a")}, 1, 0, 0, 1}),
    [](const testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

// ---- Geometry and hits of a task row ----------------------------------------------------------

struct TaskRowGeometryTest : DayListModelTest {
  // Height 88 holds a card of 80 and a gap of 8 below it, so a point at y = 85 belongs to the row
  // but not to its card.
  const QRect rowRect{0, 0, 800, 88};
};

TEST_F(TaskRowGeometryTest, AClickFindsTheToggleTheActionsAndTheCard) {
  model.setItems({listTask(1, "a")}, false);
  const DayListModel::Row& row = model.rowAt(0);
  // The last argument says that the pointer is over the row. It must be the same for geometry and
  // hitTest, or a point taken from one layout is tested against another.
  const TaskRowGeometry shown = TaskRowDelegate::geometry(rowRect, row, true);
  ASSERT_FALSE(shown.toggle.isEmpty());
  ASSERT_EQ(shown.actions.size(), 2U) << "Delete and Copy";
  EXPECT_EQ(shown.card.height(), 80);
  EXPECT_LT(shown.title.right(), shown.actions.front().left());
  EXPECT_EQ(TaskRowDelegate::hitTest(rowRect, row, true, shown.toggle.center()).kind,
            TaskRowHit::Kind::toggle);
  // The hit carries an index into the row's swipe list rather than the action itself, so the
  // action has to be looked up there.
  const TaskRowHit copy = TaskRowDelegate::hitTest(rowRect, row, true, shown.actions[1].center());
  EXPECT_EQ(copy.kind, TaskRowHit::Kind::action);
  EXPECT_EQ(row.state.swipe.at(copy.action).action, engine::RowAction::copy);
  EXPECT_EQ(TaskRowDelegate::hitTest(rowRect, row, true, shown.title.center()).kind,
            TaskRowHit::Kind::card);
  // Without the pointer the actions are not there to hit: the title runs on.
  const TaskRowGeometry still = TaskRowDelegate::geometry(rowRect, row, false);
  EXPECT_TRUE(still.actions.empty());
  EXPECT_GT(still.title.right(), shown.title.right());
  // The very point that hit Copy before now belongs to the card, because the title has taken over
  // the room of the buttons.
  EXPECT_EQ(TaskRowDelegate::hitTest(rowRect, row, false, shown.actions[1].center()).kind,
            TaskRowHit::Kind::card);
  // The gap below the card is no part of the row's card.
  EXPECT_EQ(TaskRowDelegate::hitTest(rowRect, row, true, QPoint(400, 85)).kind,
            TaskRowHit::Kind::none);
}

TEST_F(TaskRowGeometryTest, APreviewHasNoToggleButItsTextLinesUpAndASubTaskIsIndented) {
  model::Task child;
  child.uuid = test::uuidNo(3);
  child.content = "child";
  child.link.parentId = test::uuidNo(1);
  // The sub-task is expected at row 2 although its seq of 5 is far below the others: the test
  // relies on the model keeping the order it is given. Its parentId names the first item, and that
  // link is what earns the indent of 24.
  model.setItems({listTask(1, "a"), previewTask(2, "preview"), model::TaskWrapper::task(5, child)},
                 false);
  const TaskRowGeometry real = TaskRowDelegate::geometry(rowRect, model.rowAt(0), false);
  const TaskRowGeometry preview = TaskRowDelegate::geometry(rowRect, model.rowAt(1), false);
  const TaskRowGeometry sub = TaskRowDelegate::geometry(rowRect, model.rowAt(2), false);
  EXPECT_TRUE(preview.toggle.isEmpty());
  EXPECT_EQ(preview.title.left(), real.title.left());
  EXPECT_EQ(sub.card.left() - real.card.left(), 24);
  // Where a real task has its toggle, a preview has plain card, so a click there is not lost but
  // counts as a click on the card.
  EXPECT_EQ(TaskRowDelegate::hitTest(rowRect, model.rowAt(1), false, real.toggle.center()).kind,
            TaskRowHit::Kind::card);
  EXPECT_EQ(model.rowAt(1).state.swipe.size(), 1U) << "a preview is deleted, never copied";
}

TEST_F(TaskRowGeometryTest, TheTextOnAColouredRowTakesBlackOrWhiteByLuminance) {
  model::StyleModel dark;
  dark.color = model::Color{0xFF1A237EU};
  model::StyleModel light;
  light.color = model::Color{0xFFFFF59DU};
  // The dark fill gets opaque white text. The light one gets black with alpha 0xDD, 221 of 255, so
  // a little of the fill shows through the letters.
  model.setItems({listTask(1, "dark", false, dark), listTask(2, "light", false, light)}, false);
  EXPECT_EQ(model.rowAt(0).state.textOnFill, model::Color{0xFFFFFFFFU});
  EXPECT_EQ(model.rowAt(1).state.textOnFill, model::Color{0xDD000000U});
}

TEST_F(TaskRowGeometryTest, AColouredPreviewHidesTheImageBehindItWithItsFadedColour) {
  model::Plan plan;
  // The colour is set on the plan's model while the PTask has no style of its own, so the preview
  // has to take its colour from the plan.
  plan.model.style = model::StyleModel{.color = model::Color{0xFF03A9F4U}};
  model::PTask pTask;
  pTask.uuid = test::uuidNo(2);
  pTask.content = "preview";
  model.setItems({model::TaskWrapper::pTask(2048, pTask, plan)}, false);
  const DayListModel::Row& row = model.rowAt(0);
  const CardColors colours = taskCardColors(activeColorScheme(), row.state, false);

  // A loud colour stands in for a background image: none of it may show through the card.
  QImage image(rowRect.size(), QImage::Format_ARGB32);
  // With magenta beneath, even a slightly translucent card would shift the pixel read below away
  // from the exact background colour.
  image.fill(QColor(Qt::magenta));
  {
    // The inner block ends the painter before the image is read, so the drawing is complete by
    // then.
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rowRect;
    TaskRowDelegate().paint(&painter, option, model.index(0));
  }
  const TaskRowGeometry g = TaskRowDelegate::geometry(rowRect, row, false);
  // Inside the card, clear of its edge, its bar and its text.
  const QPoint inside(g.card.right() - 40, g.card.top() + 6);
  EXPECT_EQ(image.pixel(inside), colours.background);
  // The text colour may be translucent, so it is first blended over the card to get the colour the
  // eye sees. A ratio of 4.5 is the WCAG AA minimum for normal text.
  EXPECT_GE(contrastRatio(shownOver(colours.text, colours.background), colours.background), 4.5);
}

}  // namespace
}  // namespace qm::pages
