/*
 * Builds the shots of the editor sections, their picker dialogs and the filter widgets, without
 * the main shell. containerFor makes a state container with fixed settings, accounts and tags.
 * sectionPage composes three editor columns over it and returns pointers to the fields whose
 * dialogs the shots open, while filterSheet and filterBannerAndBar build smaller pages around a
 * query set beforehand. Objects the widgets go on using after these functions return, such as
 * controllers, the container and its folder, are handed to the Stage to hold.
 */
#include "tools/shots/sectionshots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/qsettingspreferencesstore.h"
#include "engine/planeditcontroller.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "engine/taskeditcontroller.h"
#include "model/future.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/progressdebtmodel.h"
#include "model/ptask.h"
#include "model/searchmodel.h"
#include "model/settingsmodel.h"
#include "model/stream.h"
#include "model/task.h"
#include "pages/common/choicefield.h"
#include "pages/common/contentfield.h"
#include "pages/common/datefield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/editoritem.h"
#include "pages/common/expandablesection.h"
#include "pages/common/filterbanner.h"
#include "pages/common/filterbar.h"
#include "pages/common/filtersheet.h"
#include "pages/common/newitemheader.h"
#include "pages/common/qtext.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/starttimefield.h"
#include "pages/common/stylesection.h"
#include "pages/common/timeworddialog.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/tasks/convertnotice.h"
#include "services/applocalizations.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using pages::qs;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
namespace ui = pages::ui;

// A fixed first byte and n in the last one give distinct, repeatable ids. The same n gives the
// same id, which is how the task's link and the filter refer to the account made with 1.
model::UuidBytes idOf(std::uint8_t n) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[0] = 0x5a;
  bytes[15] = n;
  return model::UuidBytes(bytes);
}

model::ProgressDebtModel account(std::uint8_t n, std::string name) {
  model::ProgressDebtModel value;
  value.uuid = idOf(n);
  value.name = std::move(name);
  // The number also serves as the order, so account 1 comes before account 2.
  value.seq = n;
  return value;
}

// The settings the sections read: Shanghai, so that the time words have real sun times.
model::SettingsModel shotSettings() {
  // Fixed values make the result independent of the machine's own zone and place.
  model::SettingsModel settings;
  settings.timezone = "Asia/Shanghai";
  settings.latitude = 31.23;
  settings.longitude = 121.47;
  return settings;
}

// A state container as start-up makes one, over preferences in a folder of its own; the
// progress accounts and the tags are fixed.
state::ProviderContainer& containerFor(Stage& stage) {
  // Held by the stage because a QTemporaryDir deletes its folder when it is destroyed, and the
  // preferences file lies inside it.
  auto& folder = stage.hold(std::make_shared<QTemporaryDir>());
  auto store = std::make_shared<app::QSettingsPreferencesStore>(
      folder.filePath(QStringLiteral("preferences.ini")));
  // Saved before the container is made, so that the first read of the settings already finds these
  // values.
  services::SettingsRepository(store).save(shotSettings());
  // Captured by reference in the overrides below, so the scheduler has to outlive the container.
  auto& scheduler = stage.context.scheduler;
  const std::vector<model::ProgressDebtModel> accounts{account(1, "Reading 阅读"),
                                                       account(2, "Exercise 锻炼")};
  std::vector<state::Override> overrides{
      services::sharedPreferencesProvider.overrideWithValue(
          std::shared_ptr<services::PreferencesStore>(store)),
      engine::pgrsProvider.overrideWith([accounts, &scheduler](state::Ref&) {
        // The accounts arrive on the next turn, as a stored list does.
        return model::Stream<std::vector<model::ProgressDebtModel>>(
            [accounts, &scheduler](auto onValue, auto) {
              // Posted instead of called directly, so a listener sees the state before the list
              // arrives first, then the list. It comes once, and the empty Subscription has
              // nothing to cancel.
              scheduler.post([accounts, onValue] { onValue(accounts); });
              return model::Subscription();
            });
      }),
      engine::planTagsProvider.overrideWith([&scheduler](state::Ref&) {
        // A future that already has its value. The tags used by the filter shots, "errand" and
        // "家务", are among these.
        return model::Future<std::vector<std::string>>::ready(
            scheduler, {"errand", "home", "reading", "家务", "健身", "weekly-review"});
      }),
  };
  return stage.hold(std::make_shared<state::ProviderContainer>(scheduler, std::move(overrides)));
}

// What the category chooser offers: anything with a name.
struct Named {
  std::string name;
  // Compares by name, the one field, so two categories with the same name count as equal.
  friend bool operator==(const Named&, const Named&) = default;
};

// The parts of the page that a shot goes on to use. The widgets belong to the page through their
// Qt parents, so these pointers are good for as long as the page is, and the struct deletes
// nothing.
struct SectionPage {
  state::ProviderContainer* container = nullptr;
  pages::StyleSection* taskStyle = nullptr;
  pages::DateField* taskDate = nullptr;
  pages::StartTimeField* taskStart = nullptr;
  pages::StartTimeField* planStart = nullptr;
  pages::DurationField* taskDuration = nullptr;
  QScrollArea* area = nullptr;
};

// Makes a box with its heading and hands its layout back through rows. sectionPage passes the same
// variable for each column, so a widget added to rows lands in the column made last; a column has
// to be finished before the next one is started.
QWidget* column(const QString& heading, QWidget* parent, QVBoxLayout*& rows) {
  auto* box = new QWidget(parent);
  rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(ui::kGap8);
  rows->addWidget(pages::makeLabel(heading, pages::TypeRole::title, {}, box));
  return box;
}

// Finds the first expandable section below the given widget, at any depth, and does nothing if
// there is none.
void expand(QWidget* section) {
  if (auto* expandable = section->findChild<pages::ExpandableSection*>()) {
    expandable->setExpanded(true);
  }
}

// Three editor bodies side by side: a real task, a plan and a potential task, each with its
// sections open, as the editors would compose them.
SectionPage sectionPage(Stage& stage) {
  const auto& texts = stage.texts;
  SectionPage shown;
  shown.container = &containerFor(stage);
  auto& container = *shown.container;

  model::Task task = stage.database.firstTask();
  // The id is that of the "Reading" account from containerFor, so the relationship section has an
  // account to match it with.
  task.link = model::LinkModel{.parentId = std::nullopt, .progressId = idOf(1)};
  // Changed on the local copy handed to the controller, not in the database. at() throws if the
  // palette has fewer than six colours.
  task.style = model::StyleModel{
      .separator = " · ", .color = pages::paletteColors().at(5), .showInBanner = true};
  // The sections keep working with the controller after this function returns, so the stage holds
  // it; the same goes for the plan's controller below.
  auto& taskController = stage.hold(std::make_shared<engine::TaskEditController>(task));

  model::Plan plan = stage.database.firstPlan();
  plan.model.style = model::StyleModel{.reminder = true};
  auto& planController =
      stage.hold(std::make_shared<engine::PlanEditController>(plan, std::nullopt));

  model::PTask ptask;
  ptask.planPk = plan.uuid;
  // The content is the part of this task that the third column shows.
  ptask.content = texts.pick("浇花", "Water the plants");

  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new pages::NewItemHeader(texts, texts.pick("新建", "New"), {}, {}, page));
  auto* area = new QScrollArea(page);
  shown.area = area;
  // Lets the inner widget follow the width of the area, so that the three columns share it, and
  // grow in height beyond it, which gives the scrolled shot its range.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(area);
  auto* columns = new QHBoxLayout(inner);
  columns->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  columns->setSpacing(ui::kPageMargin * 2);

  QVBoxLayout* rows = nullptr;
  auto* taskColumn = column(qs(texts.pick("实任务", "Real task")), inner, rows);
  rows->addWidget(new pages::ContentField(texts, texts.pick("内容", "Content"), task.content, {}));
  // Kept for the date picker shot. The change handler does nothing, since a picture needs no
  // stored result.
  shown.taskDate = new pages::DateField(
      stage.context, {.date = model::DateTime::zoned("Asia/Shanghai", 2024, 6, 3, 9, 30),
                      .onChanged = [](std::optional<model::DateTime>) {},
                      .clearable = true,
                      .zone = std::string("Asia/Shanghai")});
  rows->addWidget(shown.taskDate);
  // The kind of argument decides what the field edits: a clock time here, a time word or an open
  // choice in the plan column. This one is kept for the clock picker shot.
  shown.taskStart = new pages::StartTimeField(
      stage.context, container,
      pages::ClockTimeArgs{.selectedTime = model::DateTime::local(2024, 6, 3, 9, 30),
                           .clockTime = std::nullopt,
                           .onTimeSelected = [](std::optional<model::DateTime>) {}});
  rows->addWidget(shown.taskStart);
  // One hour, ten minutes and five seconds, so that hours, minutes and seconds are each other than
  // zero in the field and in its dialog.
  shown.taskDuration = new pages::DurationField(stage.context, hours(1) + minutes(10) + seconds(5),
                                                [](model::Duration) {});
  rows->addWidget(shown.taskDuration);
  auto* relationship =
      new pages::RelationshipSection(stage.context, container, pages::editorItemOf(taskController));
  expand(relationship);
  rows->addWidget(relationship);
  shown.taskStyle = new pages::StyleSection(stage.context, pages::editorItemOf(taskController));
  expand(shown.taskStyle);
  rows->addWidget(shown.taskStyle);
  // Collects the spare height at the bottom, so that the rows of a shorter column stay at the top
  // beside a taller one.
  rows->addStretch(1);
  // The three columns are added with the same stretch factor of 1, which divides the width evenly.
  columns->addWidget(taskColumn, 1);

  auto* planColumn = column(qs(texts.pick("计划", "Plan")), inner, rows);
  auto* category =
      new pages::ChoiceField(stage.context, texts.pick("分类", "Category"),
                             texts.pick("无", "None"), pages::Icon::label, "categoryField");
  std::vector<Named> names;
  for (auto& name : stage.database.categoryNames()) {
    names.push_back({std::move(name)});
  }
  // Copied before names is moved in the next call; afterwards the vector can no longer be relied
  // on. With no categories the field starts without a choice.
  const auto first = names.empty() ? std::nullopt : std::optional<Named>(names.front());
  category->setItems<Named>(std::move(names), first, {});
  rows->addWidget(category);
  // The other form of the field compared with the task's: not clearable, marked as coming from a
  // day form and without a zone.
  rows->addWidget(
      new pages::DateField(stage.context, {.date = model::DateTime::local(2024, 6, 1),
                                           .onChanged = [](std::optional<model::DateTime>) {},
                                           .clearable = false,
                                           .fromDayForm = true,
                                           .zone = std::nullopt}));
  // A word relative to the sun, which the place in shotSettings makes computable. Kept because its
  // pick() is what the time word shot opens.
  shown.planStart = new pages::StartTimeField(
      stage.context, container,
      pages::WordTimeArgs{.timeWord = "sunset+30m",
                          .onTimeWordSelected = [](std::optional<std::string>) {}});
  rows->addWidget(shown.planStart);
  // A kept "at" that is no clock time says why.
  rows->addWidget(new pages::StartTimeField(
      stage.context, container,
      pages::WordTimeArgs{.timeWord = "24:00",
                          .onTimeWordSelected = [](std::optional<std::string>) {}}));
  // Started with neither a time nor a word, so the field shows its empty look in "word" mode.
  rows->addWidget(new pages::StartTimeField(
      stage.context, container,
      pages::OpenTimeArgs{.onTimeSelected = [](std::optional<model::DateTime>) {},
                          .onTimeWordSelected = [](std::optional<std::string>) {},
                          .mode = "word"}));
  // Longer than a day, to show how the field writes 30 hours.
  rows->addWidget(new pages::DurationField(stage.context, hours(30), {}));
  auto* planRelationship =
      new pages::RelationshipSection(stage.context, container, pages::editorItemOf(planController));
  expand(planRelationship);
  rows->addWidget(planRelationship);
  auto* planStyle = new pages::StyleSection(stage.context, pages::editorItemOf(planController));
  expand(planStyle);
  rows->addWidget(planStyle);
  rows->addStretch(1);
  columns->addWidget(planColumn, 1);

  auto* ptaskColumn = column(qs(texts.pick("虚任务", "Virtual task")), inner, rows);
  rows->addWidget(new pages::ConvertNotice(texts, [] {}));
  rows->addWidget(new pages::ContentField(texts, texts.pick("内容", "Content"), ptask.content, {}));
  // A field without a date and without a change handler, the empty state next to the two filled
  // ones.
  rows->addWidget(new pages::DateField(stage.context, {.date = std::nullopt,
                                                       .onChanged = {},
                                                       .clearable = false,
                                                       .fromDayForm = false,
                                                       .zone = std::nullopt}));
  rows->addStretch(1);
  columns->addWidget(ptaskColumn, 1);

  // Set once the inner widget has its layout and columns, so that the area takes over finished
  // content.
  area->setWidget(inner);
  outer->addWidget(area, 1);
  stage.show(page);
  return shown;
}

// Wraps the tags provider in the form the filter widgets take. With a container from containerFor
// it yields the fixed tags.
pages::TagsLoader planTags(state::ProviderContainer& container) {
  return pages::tagsOf(container, engine::planTagsProvider);
}

// A day page's head: the title with the filter button, the banner under it, an empty list.
pages::FilterButton* filteredPage(Stage& stage, state::ProviderContainer& container) {
  const auto& texts = stage.texts;
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* head = new QWidget(page);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(ui::kPageMargin, ui::kGap8, ui::kPageMargin, ui::kGap8);
  headRow->addWidget(
      pages::makeLabel(qs(texts.pick("我的一天", "My Day")), pages::TypeRole::title, {}, head));
  headRow->addStretch(1);
  // Returned to the caller, which opens the sheet through it. Button and banner get the same
  // container, so they work from one filter.
  auto* button = new pages::FilterButton(stage.context, container, planTags(container), head);
  headRow->addWidget(button);
  outer->addWidget(head);
  outer->addWidget(new pages::FilterBanner(texts, container, page));
  auto* text =
      pages::makeLabel(qs(texts.pick("没有符合过滤条件的任务。", "No tasks match the filter.")),
                       pages::TypeRole::body, {}, page);
  text->setAlignment(Qt::AlignCenter);
  outer->addWidget(text, 1);
  stage.show(page);
  return button;
}

void filterSheet(Stage& stage) {
  auto& container = containerFor(stage);
  // Set before the page is built, so that the button, the banner and the sheet start with this
  // filter.
  container.notifier(engine::filterProvider)
      .set(model::SearchModel{.keyword = stage.texts.pick("牛奶", "milk"),
                              .tags = std::vector<std::string>{"errand", "家务"},
                              .includeChildren = true});
  pages::FilterButton* button = filteredPage(stage, container);
  button->openSheet();
  // The sheet exists once openSheet() has run. It is tested all the same, and without one the shot
  // shows the page alone.
  if (pages::FilterSheet* sheet = button->sheet()) {
    // The further fields sit in a section that has to be opened to be seen.
    sheet->bar()->moreSection()->section()->setExpanded(true);
  }
}

// The banner with every field of a query set, and the search page's bar under it.
void filterBannerAndBar(Stage& stage) {
  auto& container = containerFor(stage);
  // Both providers get this one query, as the banner shows the filter and the bar below is bound
  // to the search. The account id matches "Reading" in containerFor.
  const model::SearchModel everything{.keyword = stage.texts.pick("牛奶", "milk"),
                                      .tags = std::vector<std::string>{"errand", "家务"},
                                      .planPk = idOf(9),
                                      .includeDeleted = true,
                                      .pgrId = idOf(1),
                                      .includeChildren = true};
  container.notifier(engine::filterProvider).set(everything);
  container.notifier(engine::searchProvider).set(everything);
  const auto& texts = stage.texts;
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new pages::FilterBanner(texts, container, page));
  auto* form = new QWidget(page);
  auto* rows = new QVBoxLayout(form);
  rows->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, 0);
  rows->addWidget(
      pages::makeLabel(qs(texts.pick("搜索", "Search")), pages::TypeRole::title, {}, form));
  auto* bar = new pages::FilterBar(stage.context, container, engine::searchProvider,
                                   planTags(container), [](const model::SearchModel&) {});
  // Half the width of the shot, so that the bar has to fit its fields into a narrow space.
  bar->setMaximumWidth(ui::kShotWidth / 2);
  bar->moreSection()->section()->setExpanded(true);
  rows->addWidget(bar);
  outer->addWidget(form);
  outer->addStretch(1);
  stage.show(page);
}

}  // namespace

// A dialog shot builds the whole section page afresh and then calls the picker of one field on it,
// so that the dialog appears over a real page.
std::vector<Shot> sectionShots() {
  std::vector<Shot> shots;
  shots.push_back({"sections", [](Stage& s) { sectionPage(s); }, true});
  shots.push_back({"sections-scrolled",
                   [](Stage& s) {
                     QScrollArea* area = sectionPage(s).area;
                     // The columns have to be laid out before the scroll bar knows its maximum;
                     // without this pass the scroll could stay at the top.
                     QApplication::processEvents();
                     area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                   },
                   false});
  shots.push_back(
      {"dialog-color-picker", [](Stage& s) { sectionPage(s).taskStyle->pickColor(); }, true});
  shots.push_back({"dialog-date-picker", [](Stage& s) { sectionPage(s).taskDate->pick(); }, false});
  shots.push_back(
      {"dialog-clock-picker", [](Stage& s) { sectionPage(s).taskStart->pick(); }, false});
  shots.push_back({"dialog-time-word", [](Stage& s) { sectionPage(s).planStart->pick(); }, true});
  shots.push_back(
      {"dialog-duration-picker", [](Stage& s) { sectionPage(s).taskDuration->pick(); }, true});
  shots.push_back({"filter-sheet", [](Stage& s) { filterSheet(s); }, true});
  shots.push_back({"filter-banner-and-bar", [](Stage& s) { filterBannerAndBar(s); }, false});
  return shots;
}

}  // namespace qm::shots
