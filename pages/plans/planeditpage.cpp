/*
 * Shows one plan as an editable form and keeps the form in step with a draft held by a
 * PlanEditController. The constructor reads the categories and sub-plans, builds the form, hands
 * it to an EntityEditor together with the save, delete, copy and restore callbacks, then
 * subscribes to the controller and fills the widgets. An edit travels from a widget's callback
 * through editDraft() into the controller, whose listener runs refresh(), which writes the draft
 * back into the widgets. Trigger dialogs work on a controller of their own and touch the draft
 * when they report a result. Many callbacks hold a plain pointer to the controller, so it has to
 * outlive the widgets.
 */
#include "pages/plans/planeditpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>
#include <variant>

#include "engine/plandraftedits.h"
#include "engine/planeditcontroller.h"
#include "engine/triggerdescriptions.h"
#include "engine/triggereditcontroller.h"
#include "engine/triggersamples.h"
#include "model/datefunctions.h"
#include "model/enums.h"
#include "model/settingsmodel.h"
#include "pages/common/choicefield.h"
#include "pages/common/detailform.h"
#include "pages/common/durationpicker.h"
#include "pages/common/editoritem.h"
#include "pages/common/entityeditor.h"
#include "pages/common/focusorder.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/relationshipsection.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/starttimefield.h"
#include "pages/common/stylesection.h"
#include "pages/common/tageditor.h"
#include "pages/common/textlines.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/plancontrolssection.h"
#include "pages/plans/plandetailspanel.h"
#include "pages/plans/planediticons.h"
#include "pages/plans/triggercard.h"
#include "pages/plans/triggerdialog.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"
#include "services/datelocalenamesprovider.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// These two values come back through onMenuSelected to chooseMenuEntry(), and refresh() uses the
// first one to find the entry it relabels.
constexpr std::string_view kToggleDescMode = "toggleDescMode";
constexpr std::string_view kExport = "export";
// The match values are written to the draft's match field as they stand, so changing their text
// changes what gets saved.
constexpr std::string_view kMatchAny = "any";
constexpr std::string_view kMatchAll = "all";

// The label names the mode that a choice leads to, not the current one: a plan shown as a list
// offers the single line.
std::string toggleLabel(const services::AppLocalizations& texts, bool isList) {
  return isList ? texts.pick("切换为单行", "Switch to Single Line")
                : texts.pick("切换为多行", "Switch to Multi-line");
}

// Gives nothing both when the plan has no category and when its uuid is not in the list, so a plan
// whose category is gone from the list starts without a selection.
std::optional<model::PlanCatg> categoryIn(const std::vector<model::PlanCatg>& categories,
                                          const std::optional<model::UuidBytes>& uuid) {
  if (!uuid) {
    return std::nullopt;
  }
  for (const model::PlanCatg& category : categories) {
    if (category.uuid == *uuid) {
      return category;
    }
  }
  return std::nullopt;
}

// The field of the draft that a control edits, changed through the controller's setter.
template <class Change>
void editDraft(engine::PlanEditController& controller, Change change) {
  // The change is made on a copy, and the controller sees it in a single setValue() call. A change
  // that throws halfway therefore leaves the draft as it was.
  model::PlanModel next = controller.value();
  change(next);
  controller.setValue(std::move(next));
}

}  // namespace

PlanEditPage::PlanEditPage(RouteContext& context, model::Plan plan, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("planEditPage"));
  const PageServices services(context.container);
  // The categories and the plans below this one are read before the first frame: the title
  // never shows a change mark for a category that was merely not loaded yet.
  m_categories = services.categories().categories();
  std::optional<model::PlanCatg> selected = categoryIn(m_categories, plan.category);
  // Taken before the plan is moved into the controller below; the callbacks capture this copy, as
  // the parameter is not to be read after the move.
  const model::UuidBytes uuid = plan.uuid;
  m_controller = std::make_unique<engine::PlanEditController>(std::move(plan), std::move(selected));
  std::vector<model::UuidBytes> below = services.plans().subPlanTree(uuid);
  // Has to be read before the list is moved to the controller. It later picks the text shown when
  // the plan has no triggers.
  m_hasSubPlans = !below.empty();
  m_controller->setSubPlans(std::move(below));

  const services::AppLocalizations& texts = context.page.texts;
  model::Scheduler* scheduler = &context.page.scheduler;
  // The service calls below have finished, or thrown, when they return, so each callback hands the
  // frame a result that is already complete.
  const auto done = [scheduler] { return Done::ready(*scheduler, std::monostate{}); };
  engine::PlanEditController* controller = m_controller.get();

  EntityEditorInput input;
  input.title = texts.pick("编辑计划", "Edit Plan");
  input.controller = controller;
  // The body is built while m_editor is still null. Code in it that needs the frame, such as the
  // way out given to the details panel, must look m_editor up when it runs and not capture its
  // value now.
  input.body = buildBody();
  input.onSave = [services, controller, done] {
    services.plans().saveFromEditor(*controller);
    return done();
  };
  // Delete, "Del Forever" and restore pass just the uuid, so unsaved edits in the draft play no
  // part in them, whereas save and copy pass a controller.
  input.onDelete = [services, uuid, done] {
    services.plans().remove(uuid);
    return done();
  };
  input.deleteTitle = texts.pick("删除计划", "Delete Plan");
  input.deleteMessage = namingText(controller->value().behavior());
  input.onCopy = copyAs<engine::PlanEditController>(
      [services, done](std::unique_ptr<engine::PlanEditController> copy) {
        services.plans().copyFromEditor(*copy);
        return done();
      });
  input.copyLabel = texts.pick("复制", "Copy");
  input.menuEntries = {{toggleLabel(texts, controller->isDescList()), std::string(kToggleDescMode)},
                       {texts.pick("导出计划", "Export plan"), std::string(kExport)}};
  input.onMenuSelected = [this](const std::string& value) { chooseMenuEntry(value); };
  input.onDeleteForever = [services, uuid, done] {
    services.plans().purge(uuid);
    return done();
  };
  input.onRestore = [services, uuid, done] {
    services.plans().restore(uuid);
    return done();
  };
  Router* router = &context.router;
  // The frame's result is ignored: however the editor closes, the page is popped from the router.
  input.onClose = [router](std::optional<bool>) { router->pop(); };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_editor = new EntityEditor(context.page, std::move(input), this);
  column->addWidget(m_editor);
  setFocusProxy(m_editor);

  // Subscribed after the body and the frame exist, because refresh() writes to widgets without
  // checking them for null.
  m_onDraft = m_controller->addListener([this] { refresh(); });
  m_onNames = context.container.listen(services::dateLocaleNamesProvider,
                                       [this](const model::DateLocaleNames&) {
                                         runGuarded("Describing the triggers", [this] {
                                           // New locale names change the descriptions but not the
                                           // triggers, so rebuildTriggerCards() would see an equal
                                           // list and return early. Clearing the flag forces the
                                           // rebuild.
                                           m_cardsBuilt = false;
                                           rebuildTriggerCards();
                                         });
                                       });
  // The listener runs on later changes, so the first fill is made by hand; until then the start
  // time, tags, category and trigger cards are empty.
  refresh();
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, the
// frame would outlive m_controller and hold a dangling pointer to it, so the frame is deleted here
// by hand, after both subscriptions have ended and can no longer call into a half-destroyed page.
PlanEditPage::~PlanEditPage() {
  // The frame and the sections listen to the controller: they go first.
  m_onDraft = {};
  m_onNames = {};
  delete m_editor;
}

// Creates the rows in display order and connects them, mostly without values: refresh() supplies
// those that follow the draft. The caller passes the returned widget to the frame as its body.
QWidget* PlanEditPage::buildBody() {
  const PageContext& page = m_context.page;
  const services::AppLocalizations& texts = page.texts;
  engine::PlanEditController* controller = m_controller.get();
  const DetailForm form = makeDetailForm("planEditForm");
  QWidget* rows = form.rows;

  // 1. The description.
  m_description = new DescriptionListEditor(m_context, *controller, rows);
  form.column->addWidget(m_description);
  addFormGap(form);

  // 2 and 3. The triggers.
  buildTriggerHeader(form.column, rows);
  m_triggerList = new QWidget(rows);
  m_triggerList->setObjectName(QStringLiteral("planTriggerList"));
  m_triggerColumn = new QVBoxLayout(m_triggerList);
  m_triggerColumn->setContentsMargins(0, ui::kGap4, 0, 0);
  m_triggerColumn->setSpacing(ui::kGap8);
  form.column->addWidget(m_triggerList);
  m_noTriggers = makeLabel(QString(), TypeRole::caption, "planNoTriggers", rows);
  setStyleRole(m_noTriggers, "muted");
  form.column->addWidget(m_noTriggers);
  addFormDivider(form);

  // 4 and 5. The start time (not for a sub-plan) and the time taken.
  m_startTime = new StartTimeField(page, m_context.container, OpenTimeArgs{}, rows);
  form.column->addWidget(m_startTime);
  m_duration = makeTimeTakenField(page, editorItemOf(*controller), rows);
  form.column->addWidget(m_duration);
  addFormDivider(form);

  // 6 and 7. The except list and the tags.
  m_except = new TagEditor(
      page, texts.pick("排除", "Except"), {}, planediticons::kExcept,
      [controller](const std::string& text) {
        editDraft(*controller, [&](model::PlanModel& next) {
          next.except = engine::withCondition(next.except, text);
        });
      },
      [controller](const std::string& text) {
        editDraft(*controller, [&](model::PlanModel& next) {
          next.except = engine::withoutCondition(next.except, text);
        });
      },
      rows);
  m_except->setObjectName(QStringLiteral("planExcept"));
  form.column->addWidget(m_except);
  m_tags = new TagEditor(
      page, texts.pick("标签", "Tags"), {}, Icon::label,
      [controller](const std::string& text) {
        editDraft(*controller,
                  [&](model::PlanModel& next) { next.tag = engine::withTag(next.tag, text); });
      },
      [controller](const std::string& text) {
        editDraft(*controller,
                  [&](model::PlanModel& next) { next.tag = engine::withoutTag(next.tag, text); });
      },
      rows);
  m_tags->setObjectName(QStringLiteral("planTags"));
  form.column->addWidget(m_tags);

  // 8. The category (not for a sub-plan): the choice goes to the controller, not the draft.
  m_category =
      new ChoiceField(page, texts.pick("分类", "Category"), texts.pick("未分类", "Uncategorized"),
                      Icon::category, "planCategory", rows);
  form.column->addWidget(m_category);
  addFormDivider(form);

  // 9. The comment, as typed.
  form.column->addWidget(
      makeLabel(qs(texts.pick("备注", "Comment")), TypeRole::label, "planCommentLabel", rows));
  form.column->addSpacing(ui::kGap8);
  // The text is given before textChanged is connected, so filling the field does not count as an
  // edit. refresh() leaves this field alone, which keeps the cursor in place while the user types.
  m_comment = new QLineEdit(qs(controller->value().comment), rows);
  m_comment->setObjectName(QStringLiteral("planComment"));
  m_comment->setAccessibleName(qs(texts.pick("备注", "Comment")));
  connect(m_comment, &QLineEdit::textChanged, this, [controller](const QString& text) {
    runGuarded("Editing the comment", [&] {
      editDraft(*controller, [&](model::PlanModel& next) { next.comment = toStd(text); });
    });
  });
  form.column->addWidget(m_comment);
  addFormGap(form);

  // 10 to 12. The controls, the account link, the style and the plan's "More".
  m_controls = new PlanControlsSection(page, *controller, rows);
  form.column->addWidget(m_controls);
  m_relationship =
      new RelationshipSection(page, m_context.container, editorItemOf(*controller), rows);
  form.column->addWidget(m_relationship);
  m_style = new StyleSection(page, editorItemOf(*controller), rows);
  form.column->addWidget(m_style);
  // The panel gets the controller's plan, not the draft, and is not updated by refresh(), so edits
  // made on this page do not show in it.
  m_panel = new PlanDetailsPanel(
      m_context, controller->plan(),
      [this](std::function<void()> next) { m_editor->leaveThen(std::move(next)); }, rows);
  form.column->addWidget(m_panel);
  form.column->addStretch(1);
  return rows;
}

void PlanEditPage::buildTriggerHeader(QVBoxLayout* column, QWidget* rows) {
  const services::AppLocalizations& texts = m_context.page.texts;
  auto* header = new QHBoxLayout();
  header->setSpacing(ui::kGap8);
  header->addWidget(
      makeLabel(qs(texts.pick("触发器", "Triggers")), TypeRole::label, "planTriggersLabel", rows));
  header->addSpacing(ui::kGap8);
  m_matchChips = new QWidget(rows);
  m_matchChips->setObjectName(QStringLiteral("planMatchChips"));
  auto* chips = new QHBoxLayout(m_matchChips);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(ui::kChipGap);
  m_matchAny = makeButton(qs(texts.pick("任一匹配", "Match any")), "choiceChip", "planMatchAny",
                          m_matchChips);
  m_matchAll = makeButton(qs(texts.pick("全部匹配", "Match all")), "choiceChip", "planMatchAll",
                          m_matchChips);
  engine::PlanEditController* controller = m_controller.get();
  // Both chips share one handler and differ in the value they write. The string views point to
  // literals, so the copies captured by the handlers stay valid for the life of the page.
  for (auto [chip, value] : {std::pair{m_matchAny, kMatchAny}, std::pair{m_matchAll, kMatchAll}}) {
    // Qt flips a checkable button before it emits clicked, so pressing the chosen chip arrives
    // here with that chip already unchecked. Setting both chips from the draft puts it back.
    chip->setCheckable(true);
    chips->addWidget(chip);
    connect(chip, &QPushButton::clicked, this, [this, controller, value = value] {
      runGuarded("Choosing how the triggers match", [&] {
        editDraft(*controller, [&](model::PlanModel& next) { next.match = std::string(value); });
        // A press on the chosen chip changes nothing, and the chip must stay chosen.
        refreshMatch();
      });
    });
  }
  header->addWidget(m_matchChips);
  header->addStretch(1);
  m_addTrigger = makeIconButton(Icon::add, qs(texts.pick("添加触发器", "Add Trigger")),
                                "planAddTrigger", "", ui::kBarIconSize, rows);
  connect(m_addTrigger, &QToolButton::clicked, this,
          [this] { runGuarded("Adding a trigger", [this] { addTrigger(); }); });
  header->addWidget(m_addTrigger);
  column->addLayout(header);
}

// Runs once from the constructor and then on each notification from the controller. It copies
// state from the draft to the widgets and must not change the draft itself, or it would set off
// another round.
void PlanEditPage::refresh() {
  const services::AppLocalizations& texts = m_context.page.texts;
  engine::PlanEditController* controller = m_controller.get();
  const model::PlanModel& draft = controller->value();
  // A plan with a parent takes no start time or category of its own, so this one test decides the
  // visibility of both fields.
  const bool topLevel = !controller->parentId().has_value();

  refreshMatch();
  rebuildTriggerCards();

  m_startTime->setVisible(topLevel);
  if (topLevel) {
    const auto onClock = [controller](std::optional<model::DateTime> time) {
      editDraft(*controller, [&](model::PlanModel& next) { next.at = engine::atOfClock(time); });
    };
    const auto onWord = [controller](std::optional<std::string> word) {
      editDraft(*controller, [&](model::PlanModel& next) { next.at = engine::atOfWord(word); });
    };
    // The field takes one of three forms. With no start time it is open and begins in clock mode;
    // with a value that clockOfAt() can read it shows that clock time; with another value it shows
    // the stored text as a word. The last two also let the user clear the time.
    if (!draft.at) {
      m_startTime->setArgs(
          OpenTimeArgs{.onTimeSelected = onClock, .onTimeWordSelected = onWord, .mode = "clock"});
    } else if (const std::optional<model::DateTime> clock = engine::clockOfAt(draft.at)) {
      m_startTime->setArgs(ClockTimeArgs{.selectedTime = clock,
                                         .clockTime = clock,
                                         .onTimeSelected = onClock,
                                         .enableUnspecifiedTime = true});
    } else {
      m_startTime->setArgs(WordTimeArgs{
          .timeWord = *draft.at, .onTimeWordSelected = onWord, .enableUnspecifiedTime = true});
    }
  }
  // Both the style and its time taken may be absent, and either gap is shown as a zero duration.
  m_duration->setDuration(draft.style && draft.style->timeTaken ? *draft.style->timeTaken
                                                                : model::Duration::zero());
  // A missing except list and an empty one look the same here; showing it does not write an empty
  // list into the draft.
  m_except->setTags(draft.except.value_or(std::vector<std::string>{}));
  m_tags->setTags(draft.tag);

  m_category->setVisible(topLevel);
  // The choices are the list read once in the constructor, so a category created while the page is
  // open does not appear in it.
  m_category->setItems<model::PlanCatg>(m_categories, controller->selectedCategory(),
                                        [controller](std::optional<model::PlanCatg> picked) {
                                          controller->setSelectedCategory(std::move(picked));
                                        });

  if (m_editor) {
    // The wording depends on the draft's behavior, which an edit can change, so the text given to
    // the frame at construction has to be renewed.
    m_editor->setDeleteMessage(namingText(draft.behavior()));
    m_editor->setMenuEntryText(std::string(kToggleDescMode),
                               toggleLabel(texts, controller->isDescList()));
  }
}

// The chips appear from two triggers on; with one there is nothing to combine. Hiding them does
// not clear the stored match, so it applies again once a second trigger is added. A draft without
// a match shows as "any", and a value other than the two known ones leaves both chips unchecked.
void PlanEditPage::refreshMatch() {
  const model::PlanModel& draft = m_controller->value();
  m_matchChips->setVisible(draft.trigger.size() > 1);
  const std::string match = draft.match.value_or(std::string(kMatchAny));
  m_matchAny->setChecked(match == kMatchAny);
  m_matchAll->setChecked(match == kMatchAll);
}

void PlanEditPage::rebuildTriggerCards() {
  const std::vector<model::TriggerModel>& triggers = m_controller->value().trigger;
  // Most edits leave the triggers alone, and keeping the cards then saves a rebuild on each typed
  // letter. The flag matters for a plan without triggers: its list equals the initially empty
  // m_shownTriggers, and without the flag the first run would return before setting the text that
  // replaces the cards.
  if (m_cardsBuilt && triggers == m_shownTriggers) {
    return;
  }
  m_cardsBuilt = true;
  m_shownTriggers = triggers;
  // A rebuild may start while a card's own click handler is still running, so cards are deleted
  // later, from the event loop. Hiding them at once keeps old and new cards from being seen
  // together.
  for (TriggerCard* card : m_cards) {
    card->hide();
    card->deleteLater();
  }
  m_cards.clear();
  const services::AppLocalizations& texts = m_context.page.texts;
  const model::DateLocaleNames names = m_context.container.read(services::dateLocaleNamesProvider);
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    // A temporary controller, used to find out which simple form the trigger fits and to describe
    // it. It is not the controller a dialog edits.
    const engine::TriggerEditController reader(triggers[i]);
    const std::optional<model::EasyTriggerPattern> kind = reader.easyPattern();
    // No recognised form and outOfScope are treated alike: the card then shows the raw pattern and
    // the general description.
    const bool easy = kind && *kind != model::EasyTriggerPattern::outOfScope;
    const std::string kindText = easy ? std::string(model::enumName(*kind)) : triggers[i].pattern();
    const std::string description = easy ? engine::describeEasyTrigger(reader, *kind, texts, names)
                                         : engine::describeTrigger(triggers[i]);
    // The first callback opens the dialog with the easy form, the second without it. Both capture
    // the position, which stays right because a changed list replaces the cards.
    auto* card = new TriggerCard(
        qs(kindText), qs(description), [this, i] { openTrigger(i, true); },
        [this, i] { openTrigger(i, false); }, m_triggerList);
    card->setObjectName(qs("triggerCard" + std::to_string(i)));
    m_triggerColumn->addWidget(card);
    m_cards.push_back(card);
  }
  // The new cards come after the trigger header for Tab, not after the frame's buttons.
  orderTabsAsLaidOut(m_triggerList);
  m_triggerList->setVisible(!triggers.empty());
  // Without triggers the plan runs with its parent, for its sub-plans, or not at all.
  m_noTriggers->setVisible(triggers.empty());
  // The parent is tested first, so a sub-plan that has sub-plans of its own still shows the parent
  // text.
  if (m_controller->parentId()) {
    m_noTriggers->setText(qs(texts.pick("在父计划被触发时", "when parent plan is triggered")));
  } else if (m_hasSubPlans) {
    m_noTriggers->setText(qs(texts.pick("由子计划触发", "Triggered by sub-plans")));
  } else {
    m_noTriggers->setText(qs(texts.pick("缺少触发器", "Missing trigger")));
  }
}

// A value that matches neither entry is ignored.
void PlanEditPage::chooseMenuEntry(const std::string& value) {
  if (value == kToggleDescMode) {
    toggleDescMode();
  } else if (value == kExport) {
    exportPlanJsonToClipboard();
  }
}

void PlanEditPage::toggleDescMode() {
  m_controller->toggleDescMode();
}

void PlanEditPage::exportPlanJsonToClipboard() {
  const PageContext& page = m_context.page;
  try {
    // The definition is read before setText() is entered, so if reading it throws, the clipboard
    // keeps its old content and the error snackbar is shown instead of the success one.
    page.clipboard.setText(
        PageServices(m_context.container).plans().storedJson(m_controller->plan().uuid));
  } catch (...) {
    page.snackbars.showSnackbar(failureText(page.texts, std::current_exception()),
                                SnackbarKind::error);
    return;
  }
  page.snackbars.showSnackbar(page.texts.pick("已复制到剪贴板", "Copied to clipboard"));
}

void PlanEditPage::openTrigger(std::size_t index, bool easyForm) {
  const std::vector<model::TriggerModel>& triggers = m_controller->value().trigger;
  // The method is public and takes a plain position, so one past the end is ignored and opens no
  // dialog.
  if (index >= triggers.size()) {
    return;
  }
  auto trigger = std::make_shared<engine::TriggerEditController>(triggers[index]);
  m_triggerController = trigger;
  // The dialog can report after the page is gone. The guarded pointer turns null then, while the
  // captured shared pointer keeps the trigger's controller alive for the dialog.
  QPointer<PlanEditPage> self(this);
  showTriggerDialog(
      m_context.page, m_context.container, trigger, false, easyForm,
      [self, trigger, index](std::optional<bool> result) {
        // No result means the dialog was dismissed, and the draft stays untouched.
        if (!self || !result) {
          return;
        }
        runGuarded("Changing a trigger", [&] {
          editDraft(*self->m_controller, [&](model::PlanModel& next) {
            // The position is checked again because the draft may have changed while the dialog
            // was open: with position 2 opened and two triggers left, there is nothing to replace
            // or erase.
            if (index >= next.trigger.size()) {
              return;
            }
            if (*result) {
              next.trigger[index] = trigger->value();
            } else {
              // Later triggers move down by one: erasing position 0 of three leaves the old 1 and
              // 2 at 0 and 1. The refresh that follows builds cards with the new positions.
              next.trigger.erase(next.trigger.begin() + static_cast<std::ptrdiff_t>(index));
            }
          });
        });
      });
}

// Two steps, each of which can be abandoned: the menu gives a form, then the dialog edits a sample
// of it. The draft changes after the dialog confirms, so backing out leaves no half-made trigger
// behind.
void PlanEditPage::addTrigger() {
  QPointer<PlanEditPage> self(this);
  showAddTriggerMenu(
      m_context.page, m_context.container, [self](std::optional<model::EasyTriggerPattern> kind) {
        if (!self || !kind) {
          return;
        }
        runGuarded("Adding a trigger", [&] {
          // Settings are read when the form is chosen, so the sample trigger starts from the
          // current time in the time zone set at that moment.
          const model::SettingsModel settings =
              self->m_context.container.read(services::settingsProvider);
          auto trigger = std::make_shared<engine::TriggerEditController>(
              engine::sampleDateTrigger(*kind, model::nowInZone(settings.timezone)));
          self->m_triggerController = trigger;
          showTriggerDialog(self->m_context.page, self->m_context.container, trigger, true, true,
                            [self, trigger](std::optional<bool> result) {
                              // An empty optional also compares unequal to true, so this covers
                              // both a dismissed dialog and a false result; a trigger that was
                              // never added has nothing to remove.
                              if (!self || result != true) {
                                return;
                              }
                              runGuarded("Adding a trigger", [&] {
                                editDraft(*self->m_controller, [&](model::PlanModel& next) {
                                  // Adding at the end leaves the positions of the existing
                                  // triggers unchanged.
                                  next.trigger.push_back(trigger->value());
                                });
                              });
                            });
        });
      });
}

}  // namespace qm::pages
