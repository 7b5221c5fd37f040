/*
 * Builds the table of named scenes for the shared widgets, each a function that fills the Stage it
 * is given. Many scenes first show a task editor around a sample form and then open a dialog or a
 * message over it; others start from a plain page or a gallery of pickers. The order inside a
 * scene matters: the page is shown first, and the draft is changed or saved after that, so the
 * frame reacts as it would to a user. The task editor's save, delete and copy actions are stubs
 * that answer without touching the database, so one scene does not alter the data of the next.
 */
#include "tools/shots/commonshots.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <string>

#include "data/errors.h"
#include "engine/planeditcontroller.h"
#include "engine/settingseditcontroller.h"
#include "engine/taskeditcontroller.h"
#include "exchange/fullexport.h"
#include "model/future.h"
#include "model/plan.h"
#include "model/task.h"
#include "model/triggermodel.h"
#include "pages/common/commondialogs.h"
#include "pages/common/entityeditor.h"
#include "pages/common/integerfield.h"
#include "pages/common/newitemheader.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/qtext.h"
#include "pages/common/tageditor.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "tools/shots/shotdatabase.h"

namespace qm::shots {
namespace {

using pages::qs;
namespace ui = pages::ui;

model::Task firstTask(Stage& stage) {
  return stage.database.firstTask();
}

// Gives the labels 00 to count - 1, so an index is also the value it shows: twoDigits(24) runs
// from 00 to 23, and index 9 reads 09.
QStringList twoDigits(int count) {
  QStringList texts;
  for (int i = 0; i < count; ++i) {
    texts << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  }
  return texts;
}

// A form as an editor page would give it to the frame.
QWidget* sampleBody(Stage& stage, const std::string& contentText, std::vector<std::string> tags,
                    std::function<void(const std::string&)> setContent, bool invalidNumber) {
  const auto& texts = stage.texts;
  // Has no parent here, as the caller hands it to the editor frame through input.body.
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  column->setSpacing(ui::kSectionGap);

  // The number field serves as a plain text field: it gets the text keyboard and no validator. It
  // is the one field of the form that reports its edits, through setContent; with an empty
  // function they go nowhere.
  auto* content = new pages::IntegerField(pages::IntegerField::Input{
      .initialText = contentText,
      .label = texts.pick("内容", "Content"),
      .supportText = std::nullopt,
      .hintText = texts.pick("要做什么？", "What is to be done?"),
      .keyboard = pages::KeyboardKind::text,
      .validator = {},
      .onChanged = std::move(setContent),
  });
  content->setObjectName(QStringLiteral("contentField"));
  column->addWidget(content);

  // The value 25 meets the non-negative check, and -5 breaks it.
  auto* minutes = new pages::IntegerField(pages::IntegerField::Input{
      .initialText = invalidNumber ? "-5" : "25",
      .label = texts.pick("用时（分钟）", "Time taken (minutes)"),
      .supportText = texts.pick("计入进度账户", "Counted in the progress account"),
      .hintText = "0",
      .keyboard = pages::KeyboardKind::number,
      .validator = engine::validateNonNegativeInt,
      .onChanged = {},
  });
  minutes->setObjectName(QStringLiteral("minutesField"));
  column->addWidget(minutes);
  if (invalidNumber) {
    // Typed, since the field checks what the user types, not what it starts with.
    QLineEdit* edit = minutes->lineEdit();
    // The field already holds -5 from its initial text, and the keys would add to it. Cleared
    // first, it ends up with -5 again, this time typed.
    edit->clear();
    for (const auto& [key, text] : {std::pair{Qt::Key_Minus, "-"}, std::pair{Qt::Key_5, "5"}}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
      // sendEvent delivers at once and does not take the event over, so the event may live on the
      // stack. postEvent would need one from the heap.
      QCoreApplication::sendEvent(edit, &press);
    }
  }

  auto* time = new QWidget(body);
  auto* timeRow = new QHBoxLayout(time);
  timeRow->setContentsMargins(0, 0, 0, 0);
  timeRow->setSpacing(ui::kGap16);
  timeRow->addWidget(pages::makeLabel(qs(texts.pick("开始时间", "Start time")),
                                      pages::TypeRole::label, "startTimeLabel", time));
  // Index 9 of the hours and index 30 of the minutes below make the row read 09 : 30.
  timeRow->addWidget(new pages::WheelPicker(twoDigits(24), 9, 72, {}, time));
  timeRow->addWidget(pages::makeLabel(QStringLiteral(":"), pages::TypeRole::title, {}, time));
  timeRow->addWidget(new pages::WheelPicker(twoDigits(60), 30, 72, {}, time));
  timeRow->addStretch(1);
  column->addWidget(time);

  // tags came in by value and is moved on here, so it must not be read after this line.
  column->addWidget(new pages::TagEditor(stage.context, texts.pick("标签", "Tags"), std::move(tags),
                                         pages::Icon::label, {}, {}, body));
  // Takes up the spare height, so that the fields stay together at the top.
  column->addStretch(1);
  return body;
}

// The state in which editorFrame shows its task. The defaults give an unedited task that is not
// deleted, with a valid form. restorable decides whether the restore and delete-forever actions
// are supplied, whatever deleted says, so the read-only scene has to set both.
struct FrameOptions {
  bool changed = false;
  bool invalid = false;
  bool failedSave = false;
  bool deleted = false;
  bool restorable = true;
};

// Builds the editor around a copy of the first stored task, shows it and then applies the options
// in order: the edit first, the save last. The frame is returned so that a scene can look up
// widgets inside it.
pages::EntityEditor* editorFrame(Stage& stage, const FrameOptions& options) {
  const auto& texts = stage.texts;
  model::Task task = firstTask(stage);
  // Marks the copy alone; the stored task stays as it is for the other scenes.
  task.deleted = options.deleted;
  // The stage holds the controller because the input keeps a plain pointer to it and the content
  // callback a reference. Both are used after this function has returned.
  auto& controller = stage.hold(std::make_shared<engine::TaskEditController>(task));
  pages::EntityEditorInput input;
  input.title = texts.pick("编辑任务", "Edit Task");
  input.controller = &controller;
  input.body = sampleBody(
      stage, controller.content(), controller.tags(),
      [&controller](const std::string& text) {
        // Copies the whole value and changes one field, so the other fields of the draft are kept
        // and the change passes through setValue.
        auto next = controller.value();
        next.content = text;
        controller.setValue(next);
      },
      options.invalid);
  auto& scheduler = stage.context.scheduler;
  // Succeeds without doing any work; delete, copy, restore and delete-forever share it.
  const auto done = [&scheduler] { return pages::Done::ready(scheduler, std::monostate{}); };
  // The flag is copied into the closure, since options may refer to a temporary that is gone by
  // the time Save is pressed. A failure is handed over inside the returned Done and not thrown, so
  // it takes the path of an asynchronous save that fails.
  input.onSave = [&scheduler, failed = options.failedSave] {
    if (failed) {
      return pages::Done::failed(scheduler,
                                 std::make_exception_ptr(std::runtime_error("disk full")));
    }
    return pages::Done::ready(scheduler, std::monostate{});
  };
  input.onDelete = done;
  input.deleteTitle = texts.pick("删除任务", "Delete Task");
  input.deleteMessage = task.content;
  // The controller passed in is destroyed as the call ends, so no editor opens for the copy.
  input.onCopy = [done](std::unique_ptr<engine::EntityEditController>) { return done(); };
  input.copyLabel = texts.pick("复制", "Copy");
  input.menuEntries = {{texts.pick("导出", "Export"), "export"}};
  if (options.restorable) {
    input.onRestore = done;
    input.onDeleteForever = done;
  }
  auto* frame = new pages::EntityEditor(stage.context, std::move(input));
  stage.show(frame);
  // The edit goes through the controller after it was built. Put into the task beforehand, the new
  // text would be the controller's starting value and not a change.
  if (options.changed) {
    auto next = controller.value();
    next.content += texts.pick("（改）", " (edited)");
    controller.setValue(next);
  }
  // Runs after the edit, so that it saves the changed draft.
  if (options.failedSave) {
    frame->save();
  }
  return frame;
}

// The plan editor with a draft that fails two checks, after Save was pressed.
void invalidPlanFrame(Stage& stage) {
  // The input gets no onSave, so this scene depends on the checks stopping the draft before a save
  // is called for.
  const auto& texts = stage.texts;
  auto& controller = stage.hold(
      std::make_shared<engine::PlanEditController>(stage.database.firstPlan(), std::nullopt));
  pages::EntityEditorInput input;
  input.title = texts.pick("编辑计划", "Edit Plan");
  input.controller = &controller;
  // The empty setContent keeps typing in the content field away from the plan, and the last
  // argument puts the typed -5 into the minutes field.
  input.body = sampleBody(stage, controller.value().behavior(), controller.value().tag, {}, true);
  input.deleteTitle = texts.pick("删除计划", "Delete Plan");
  input.copyLabel = texts.pick("复制", "Copy");
  auto* frame = new pages::EntityEditor(stage.context, std::move(input));
  stage.show(frame);
  auto next = controller.value();
  next.tag = {""};
  next.trigger = {model::TriggerModel::dependP("")};
  // Both faulty values go in with one call, after the frame is shown and before the save that
  // checks them.
  controller.setValue(next);
  frame->save();
}

// A plain page to lay overlays over.
void samplePage(Stage& stage) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // Without margins the header reaches the edges of the page.
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(
      new pages::NewItemHeader(stage.texts, stage.texts.pick("新任务", "New Task"), {}, {}, page));
  auto* text = pages::makeLabel(qs(stage.texts.pick("今天没有任务。点击 + 添加一个。",
                                                    "No tasks today. Press + to add one.")),
                                pages::TypeRole::body, {}, page);
  text->setAlignment(Qt::AlignCenter);
  // The stretch of 1 gives the label all the height below the header, so its centred text stands
  // in the middle of that space.
  column->addWidget(text, 1);
  stage.show(page);
}

// Makes one button for each choice under a heading, and the heading alone when there are no
// choices. The buttons get no handler here, so a click chooses nothing.
QWidget* sheetContent(Stage& stage, const std::vector<std::string>& choices) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  column->setSpacing(ui::kGap4);
  auto* heading = pages::makeLabel(qs(stage.texts.pick("移动到", "Move to")),
                                   pages::TypeRole::label, {}, content);
  heading->setContentsMargins(ui::kGap12, 0, 0, ui::kGap4);
  column->addWidget(heading);
  for (const auto& choice : choices) {
    auto* button = pages::makeButton(qs(choice), "text", "sheetChoice", content);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    column->addWidget(button);
  }
  return content;
}

// The pickers on their own, each in a state the editor frame's sample does not show.
void pickerGallery(Stage& stage) {
  const auto& texts = stage.texts;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, ui::kPageMargin);
  column->setSpacing(0);
  column->addWidget(
      new pages::NewItemHeader(texts, texts.pick("新任务", "New Task"), {}, {}, page));
  auto* form = new QWidget(page);
  auto* rows = new QVBoxLayout(form);
  rows->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, 0);
  rows->setSpacing(ui::kSectionGap);
  auto* days = new pages::IntegerField(pages::IntegerField::Input{
      .initialText = "",
      .label = texts.pick("回收站保留天数", "Trash clean-up (days)"),
      .supportText = texts.pick("留空则使用默认值", "Leave empty for the default"),
      .hintText = "180",
      .keyboard = pages::KeyboardKind::number,
      .validator = engine::validateNonNegativeInt,
      .onChanged = {},
  });
  rows->addWidget(days);
  auto* zoneRow = new QWidget(form);
  auto* zones = new QHBoxLayout(zoneRow);
  zones->setContentsMargins(0, 0, 0, 0);
  zones->setSpacing(ui::kGap16);
  zones->addWidget(
      pages::makeLabel(qs(texts.pick("时区", "Timezone")), pages::TypeRole::label, {}, zoneRow));
  // Starts on the middle one of three names, with a neighbour on either side; the picker after it
  // starts on the first, with none before it.
  zones->addWidget(
      new pages::WheelPicker({QStringLiteral("America/Argentina/ComodRivadavia"),
                              QStringLiteral("Asia/Shanghai"), QStringLiteral("Europe/London")},
                             1, 200, {}, zoneRow));
  zones->addWidget(
      new pages::WheelPicker({QStringLiteral("America/Argentina/ComodRivadavia"),
                              QStringLiteral("Asia/Shanghai"), QStringLiteral("Europe/London")},
                             0, 200, {}, zoneRow));
  zones->addStretch(1);
  rows->addWidget(zoneRow);
  // Gets no tags, unlike the editor frame, which passes on those of its task or plan.
  rows->addWidget(new pages::TagEditor(stage.context, texts.pick("标签", "Tags"), {},
                                       pages::Icon::label, {}, {}, form));
  auto* placeholder = new pages::ImagePlaceholder(form);
  // The height is fixed at two day rows, so the layout neither shrinks nor stretches the
  // placeholder.
  placeholder->setFixedHeight(ui::kDayRowHeight * 2);
  rows->addWidget(placeholder);
  column->addWidget(form);
  column->addStretch(1);
  stage.show(page);
}

}  // namespace

// Building the list runs none of the scenes. They capture nothing and take all they need from the
// Stage they are called with later, so they can run in any order.
std::vector<Shot> commonShots() {
  std::vector<Shot> shots;
  shots.push_back({"editor-frame", [](Stage& s) { editorFrame(s, {}); }, true});
  // Shows two independent things at once: the draft changed through the controller, and a field
  // error from the typed -5.
  shots.push_back({"editor-frame-changed",
                   [](Stage& s) { editorFrame(s, {.changed = true, .invalid = true}); }, false});
  shots.push_back({"editor-frame-invalid", [](Stage& s) { invalidPlanFrame(s); }, false});
  shots.push_back({"editor-frame-failed-save",
                   [](Stage& s) {
                     // The failure arrives on a later turn of the event loop.
                     editorFrame(s, {.changed = true, .failedSave = true});
                   },
                   false});
  shots.push_back(
      {"editor-frame-deleted", [](Stage& s) { editorFrame(s, {.deleted = true}); }, false});
  shots.push_back({"editor-frame-deleted-readonly",
                   [](Stage& s) { editorFrame(s, {.deleted = true, .restorable = false}); },
                   false});
  shots.push_back({"dialog-confirm-delete",
                   [](Stage& s) {
                     // Frame and dialog both ask for the first task, so the dialog names the task
                     // that the editor behind it shows. The callback is empty, here and in the
                     // other dialogs, because the scene ends with the question still open.
                     editorFrame(s, {});
                     pages::showConfirmDialog(s.dialogs, s.texts,
                                              s.texts.pick("删除任务", "Delete Task"),
                                              firstTask(s).content, s.texts.pick("删除", "Delete"),
                                              [](std::optional<bool>) {});
                   },
                   true});
  shots.push_back(
      {"dialog-save-before-copying",
       [](Stage& s) {
         // The draft is changed first, since the message asks the user to save changes.
         editorFrame(s, {.changed = true});
         pages::showConfirmDialog(
             s.dialogs, s.texts, s.texts.pick("保存后复制", "Save before copying"),
             s.texts.pick("请先保存修改后再复制。", "Please save your changes before copying."),
             s.texts.pick("确认", "Confirm"), [](std::optional<bool>) {});
       },
       false});
  shots.push_back({"dialog-unsaved-changes",
                   [](Stage& s) {
                     // The frame needs a changed draft here too, to match what the dialog says.
                     editorFrame(s, {.changed = true});
                     pages::showUnsavedChangesDialog(s.dialogs, s.texts,
                                                     [](std::optional<bool>) {});
                   },
                   false});
  shots.push_back({"dialog-choice-tag",
                   [](Stage& s) {
                     auto* frame = editorFrame(s, {});
                     // The click runs the chip's own handler before it returns. A task without
                     // tags has no chip, and the scene then shows the editor alone.
                     if (auto* chip = frame->findChild<QPushButton*>(QStringLiteral("tagChip"))) {
                       chip->click();
                     }
                   },
                   false});
  shots.push_back({"dialog-add-tag",
                   [](Stage& s) {
                     auto* frame = editorFrame(s, {});
                     // Found by its type, so no object name is needed. The form holds a single tag
                     // editor.
                     if (auto* editor = frame->findChild<pages::TagEditor*>()) {
                       editor->askForNewTag();
                     }
                   },
                   false});
  shots.push_back({"dialog-select-category",
                   [](Stage& s) {
                     editorFrame(s, {});
                     // Index 1 is passed as the chosen one only when the database has categories;
                     // with none, nothing is chosen.
                     const auto names = s.database.categoryNames();
                     pages::showSelectDialog(
                         s.dialogs, s.texts,
                         {s.texts.pick("分类", "Category"), s.texts.pick("无", "None"), names,
                          names.empty() ? std::nullopt : std::optional<std::size_t>(1)},
                         [](std::optional<std::size_t>) {});
                   },
                   true});
  shots.push_back({"overlay-snackbar",
                   [](Stage& s) {
                     editorFrame(s, {});
                     s.snackbars.showSnackbar(
                         s.texts.pick("已复制到剪贴板", "Copied to clipboard"));
                   },
                   false});
  shots.push_back({"overlay-snackbar-error",
                   [](Stage& s) {
                     samplePage(s);
                     // The longest failure a write shows: a full disk, with what to do.
                     s.snackbars.showSnackbar(
                         pages::failureText(s.texts, std::make_exception_ptr(data::sqliteFailure(
                                                         SQLITE_FULL, "database or disk is full"))),
                         pages::SnackbarKind::error);
                   },
                   true});
  shots.push_back(
      {"overlay-snackbar-export-left-out",
       [](Stage& s) {
         samplePage(s);
         // Two tables without rows, with the counts 1 and 3, from which leftOutLine makes the last
         // line of the message. Where it returns nothing, value_or ends the message after the
         // path.
         const exchange::ExportDocument document{{"planInfos", {}, 1}, {"independentTasks", {}, 3}};
         s.snackbars.showSnackbar(
             s.texts.pick("导出已保存到文件", "Export saved to file") + "\n" +
             s.texts.pick("文件：", "File: ") +
             "/home/someone/Downloads/quillmor_export_2026-12-18T09-05-07-123.json\n" +
             exchange::leftOutLine(s.texts, document).value_or(""));
       },
       true});
  shots.push_back({"overlay-bottom-sheet",
                   [](Stage& s) {
                     // The page comes first, as the sheet is opened over what the window already
                     // shows.
                     samplePage(s);
                     auto* sheet = new pages::BottomSheet(&s.window);
                     sheet->open(sheetContent(s, s.database.categoryNames()));
                   },
                   true});
  shots.push_back({"overlay-side-drawer",
                   [](Stage& s) {
                     samplePage(s);
                     auto* drawer = new pages::SideDrawer(&s.window);
                     drawer->open(sheetContent(s, s.database.categoryNames()));
                   },
                   false});
  shots.push_back({"pickers", [](Stage& s) { pickerGallery(s); }, true});
  return shots;
}

}  // namespace qm::shots
