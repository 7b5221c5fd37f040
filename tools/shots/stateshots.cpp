/*
 * Puts a running shell, or a page of sample controls, into the stage's window and leaves it
 * standing for the picture. The empty-state and deleted-row stagings each make a database without
 * rows, give it to the stage to keep, and show the shell over a copy of the stage that points at
 * it instead of the seeded one. Both then run the event loop for a fixed time so that the pages
 * can load. The focus gallery needs no shell: it photographs the controls one at a time on a
 * bench, then lays the pictures out in a grid.
 */
#include "tools/shots/stateshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/searchmodel.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "pages/common/colorscheme.h"
#include "pages/common/qtext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/theme.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingscontrols.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"
#include "tools/shots/shellshots.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using pages::qs;
namespace ui = pages::ui;

// Long enough for an empty profile's pages to load.
constexpr int kLoadMs = 300;

// Handling one event often posts another, such as the repaint after a layout, so a single pass
// could leave the widgets half updated. No timer is waited for.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
}

// The shell over a database of its own with nothing in it, as a new profile starts.
void showEmpty(Stage& stage, std::string_view location, bool narrowest) {
  // The shell still stands on this database when the function returns, so the stage keeps it; a
  // local would be destroyed under the open pages.
  ShotDatabase& empty =
      stage.hold(std::make_shared<ShotDatabase>(stage.context.scheduler, ShotDatabase::Rows::none));
  // The members of a stage are mostly references and cannot be pointed elsewhere, hence a second
  // stage that differs only in its database. It shares the keep list, so what is held through it
  // lives as long as what the caller holds.
  Stage over{stage.window, stage.context, stage.dialogs, stage.snackbars,
             empty,        stage.texts,   stage.keep,    stage.background};
  // Resized before the shell is built, so the pages get their first layout at the narrow size.
  if (narrowest) {
    stage.window.resize(ui::kWindowMinWidth, ui::kWindowMinHeight);
  }
  ShellStage shell = showShell(over, std::string(location));
  // The menu says which of the day pages the route shows.
  shell.container.notifier(engine::dateIsUnspecifiedProvider)
      .set(location == pages::routes::kMyTask);
  // The lists read the file and the day asks the built-in service through the event loop.
  QElapsedTimer waited;
  waited.start();
  // A call to processEvents returns once nothing is pending, so this loop is what makes the wait
  // last. The limit is checked between calls: one that starts at 299 ms may itself run for up to
  // 300 more.
  while (waited.elapsed() < kLoadMs) {
    QApplication::processEvents(QEventLoop::AllEvents, kLoadMs);
  }
}

// Tasks in the trash beside an open one, found with Show Deleted: Chinese, English and both,
// one in a colour of its own, and the line through each deleted title.
void deletedRows(Stage& stage) {
  // The rows must be in the database before the shell is shown, and the query must be set before
  // the search page is pushed, so that each finds its data when it first looks.
  ShotDatabase& rows =
      stage.hold(std::make_shared<ShotDatabase>(stage.context.scheduler, ShotDatabase::Rows::none));
  const model::DateTime today = model::nowInZone(std::nullopt);
  struct Row {
    const char* content;
    bool deleted;
    std::optional<std::uint32_t> colour;
  };
  const Row seeds[] = {
      {"整理书架和旧杂志", true, std::nullopt},
      {"Renew the library card", true, std::nullopt},
      {"Pay the electricity bill 交电费", true, 0xFF3F51B5U},
      {"Call the dentist 给牙医打电话", false, std::nullopt},
  };
  std::vector<model::Task> tasks;
  // Steps of 1024 give the four tasks the distinct values 1024, 2048, 3072 and 4096, in the order
  // of the seeds.
  std::int64_t seq = 1024;
  for (const Row& seed : seeds) {
    model::Task task;
    task.content = seed.content;
    task.date = today;
    task.deleted = seed.deleted;
    task.seq = seq;
    seq += 1024;
    task.createdAt = model::DateTime::nowLocal();
    // The query below asks for this same tag; a task without it would be missing from the results.
    task.tag = {"home"};
    // Only the third seed has a colour; the others keep an empty style.
    if (seed.colour) {
      model::StyleModel style;
      style.color = model::Color{*seed.colour};
      task.style = style;
    }
    tasks.push_back(task);
  }
  data::IndependentTasksDao(rows.database()).insertTasks(tasks);
  Stage over{stage.window, stage.context, stage.dialogs, stage.snackbars,
             rows,         stage.texts,   stage.keep,    stage.background};
  ShellStage shell = showShell(over, std::string(pages::routes::kHome));
  model::SearchModel query;
  query.tags = std::vector<std::string>{"home"};
  query.includeDeleted = true;
  shell.container.notifier(engine::searchProvider).set(query);
  shell.router.push(std::string(pages::routes::kSearch));
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kLoadMs) {
    QApplication::processEvents(QEventLoop::AllEvents, kLoadMs);
  }
}

// One kind of control for the gallery of focus rings.
struct Sample {
  // Points at a literal, so nothing has to own it. The widget that make returns belongs to the
  // parent it was given.
  const char* name;
  std::function<QWidget*(const services::AppLocalizations&, QWidget*)> make;
};

// Returns recipes rather than widgets, because the texts and the parent are known only when the
// gallery runs. The roles are captured as bare pointers, which holds as long as they are string
// literals.
std::vector<Sample> samples() {
  const auto button = [](const char* role, bool checked = false) {
    return [role, checked](const services::AppLocalizations& texts, QWidget* parent) -> QWidget* {
      QPushButton* made =
          pages::makeButton(qs(texts.pick("确认", "Confirm")), role, "focusSample", parent);
      if (checked) {
        // Must come before setChecked, which Qt ignores on a button that is not checkable.
        made->setCheckable(true);
        made->setChecked(true);
      }
      return made;
    };
  };
  const auto segments = [](bool chosen) {
    return [chosen](const services::AppLocalizations& texts, QWidget* parent) -> QWidget* {
      auto* control = new pages::SegmentedControl(
          {{"light", qs(texts.pick("浅色", "Light"))}, {"dark", qs(texts.pick("深色", "Dark"))}},
          "focusSample", {}, parent);
      // The light segment is selected in both samples. Focusing it shows the ring on a chosen
      // segment, focusing the dark one shows it on a segment that is not chosen.
      control->setSelected("light");
      // The focus goes to the segment named by the sample.
      control->setFocusProxy(control->segment(chosen ? "light" : "dark"));
      return control;
    };
  };
  return {
      {"filled", button("filled")},
      {"tonal", button("tonal")},
      {"outlined", button("")},
      {"text", button("text")},
      {"outlined error", button("outlinedError")},
      {"chip", button("chip")},
      {"chip, chosen", button("chip", true)},
      {"choice chip, chosen", button("choiceChip", true)},
      {"filled icon",
       [](const services::AppLocalizations&, QWidget* parent) -> QWidget* {
         return pages::makeIconButton(pages::Icon::add, QStringLiteral("+"), "focusSample",
                                      "filledIcon", ui::kBarIconSize, parent);
       }},
      {"segment, chosen", segments(true)},
      {"segment", segments(false)},
      {"colour, chosen",
       [](const services::AppLocalizations&, QWidget* parent) -> QWidget* {
         auto* swatch = new pages::ColorSwatch(pages::themePalette().front(), {}, parent);
         swatch->setChecked(true);
         return swatch;
       }},
  };
}

// Each control at rest and focused, side by side, on the raised surface the dialogs and the
// settings cards give them.
void focusRingGallery(Stage& stage) {
  // The bench has to be in the window before the controls are made: focus and layout need a shown
  // widget, and the pictures are cut out of the bench itself.
  auto* bench = new QWidget;
  bench->setObjectName(QStringLiteral("focusBench"));
  bench->setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(bench, "floatingPanel");
  auto* benchColumn = new QVBoxLayout(bench);
  // The stretch stays last because the controls are inserted at index 0, so it takes the spare
  // height and each control keeps its own.
  benchColumn->addStretch(1);
  stage.show(bench);
  std::vector<std::pair<QString, std::pair<QPixmap, QPixmap>>> pictures;
  for (const Sample& sample : samples()) {
    QWidget* control = sample.make(stage.texts, bench);
    benchColumn->insertWidget(0, control, 0, Qt::AlignLeft);
    settle();
    // What lies under the control too, as the page shows it around the control's corners.
    const auto picture = [&] {
      // The control's geometry is in the bench's coordinates, so it can be passed to the bench's
      // grab once the layout has settled. The picture is larger than the control by twice the
      // margin in each direction.
      const int margin = ui::kGap4;
      return bench->grab(control->geometry().adjusted(-margin, -margin, margin, margin));
    };
    // Showing a control can hand it the focus, which would spoil the picture at rest. The
    // application is asked because the focus may sit on a child, as with the segments.
    if (QWidget* focused = QApplication::focusWidget()) {
      focused->clearFocus();
    }
    settle();
    const QPixmap atRest = picture();
    // As after a Tab key, which a call to setFocus alone does not stand for: the style draws
    // what it draws for the keyboard's focus only then.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
    settle();
    const QPixmap focused = picture();
    control->clearFocus();
    // A hidden widget takes no room in the layout, so the next control stands in the same place.
    control->hide();
    pictures.emplace_back(QString::fromUtf8(sample.name), std::pair{atRest, focused});
  }
  // The pixmaps hold their own pixels, so the bench and the controls on it are no longer needed.
  // Hiding takes it off the window at once, while the deletion waits for the event loop.
  bench->hide();
  bench->deleteLater();

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("focusGallery"));
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  auto* card = new QWidget(page);
  card->setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(card, "floatingPanel");
  auto* grid = new QGridLayout(card);
  grid->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  grid->setHorizontalSpacing(ui::kGap24);
  grid->setVerticalSpacing(ui::kGap8);
  int row = 0;
  for (const auto& [name, shown] : pictures) {
    grid->addWidget(pages::makeLabel(name, pages::TypeRole::label, {}, card), row, 0);
    for (int column = 0; column < 2; ++column) {
      auto* picture = new QLabel(card);
      picture->setPixmap(column == 0 ? shown.first : shown.second);
      grid->addWidget(picture, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    ++row;
  }
  // Columns 0 to 2 hold the name, the control at rest and the control focused. The empty column 3
  // takes the spare width, which keeps those three together on the left.
  grid->setColumnStretch(3, 1);
  outer->addWidget(card);
  outer->addStretch(1);
  stage.show(page);
}

}  // namespace

std::vector<Shot> stateShots() {
  std::vector<Shot> shots;
  const std::pair<const char*, std::string_view> lists[] = {
      {"empty-day", pages::routes::kHome},
      {"empty-my-task", pages::routes::kMyTask},
      {"empty-plans", pages::routes::kPlans},
      {"empty-progress", pages::routes::kProgress},
  };
  for (const auto& [name, location] : lists) {
    // The capture copies the view and not the text, so the route's characters must still exist
    // when the shot is run later. The usual size is taken in the light theme only, the narrowest
    // in both.
    shots.push_back(
        {name, [location = location](Stage& stage) { showEmpty(stage, location, false); }, false});
    shots.push_back({std::string(name) + "-narrowest",
                     [location = location](Stage& stage) { showEmpty(stage, location, true); },
                     true});
  }
  shots.push_back({"focus-rings", focusRingGallery, true});
  shots.push_back({"deleted-rows", deletedRows, true});
  return shots;
}

}  // namespace qm::shots
