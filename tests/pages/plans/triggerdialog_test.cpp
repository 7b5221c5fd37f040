// The trigger dialog (its answers, Save's checks, what Cancel gives back) and the add-trigger
// menu.
#include "pages/plans/triggerdialog.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/common/datefield.h"
#include "pages/common/growingscrollarea.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/uimetrics.h"
#include "tests/pages/plans/triggerfixture.h"

namespace qm::test::plans {
namespace {

using model::EasyTriggerPattern;

// Opens the dialog through the scripted presenter and keeps its answers.
struct DialogRun {
  // The locale decides the language of the dialog's texts. Tests that compare wheel texts or
  // messages rely on the English default.
  explicit DialogRun(std::string_view locale = "en") : fixture(locale) {}

  // Shows the dialog for `trigger` and returns without waiting for an answer. The callback keeps
  // `this`, so the run has to stay alive and in place until the dialog has ended.
  void open(const TriggerModel& trigger, bool isNew = false, bool easyForm = true) {
    // Each opening gets a controller of its own, so no edit from an earlier dialog carries over.
    fixture.controller = std::make_shared<engine::TriggerEditController>(trigger);
    pages::showTriggerDialog(fixture.context(), fixture.container, fixture.controller, isNew,
                             easyForm, [this](std::optional<bool> saved) {
                               // True stands for saved, false for deleted, and no value for
                               // cancelled or dismissed.
                               answers.push_back(saved);
                               // The value is copied inside the callback. That lets a test tell a
                               // trigger given back before the answer from one given back
                               // afterwards.
                               valueWhenAnswered = fixture.controller->value();
                             });
  }
  // The content of the dialog opened last, or null when that content is of another type, as the
  // cast yields null then.
  pages::TriggerDialogContent* content() const {
    return qobject_cast<pages::TriggerDialogContent*>(fixture.dialogs.last().content.data());
  }
  // Null when the dialog has no such button. The title test uses this to see that a new trigger
  // offers no Delete.
  QPushButton* button(const char* name) const {
    return content() ? content()->findChild<QPushButton*>(QString::fromUtf8(name)) : nullptr;
  }
  // The interval wheel, or the day-of-period offset wheel.
  pages::WheelPicker* wheelOf(const char* role) const {
    // Needs a dialog whose trigger has an editor derived from TriggerEditorBase, since the cast's
    // result is used without a check.
    auto* editor = dynamic_cast<pages::TriggerEditorBase*>(content()->editor());
    if (std::string_view(role) == "interval") {
      return editor->intervalWheel();
    }
    // A role other than "interval" ends up here, so the open form must contain a day-of-period
    // picker.
    return content()->findChild<pages::DayOfPeriodPicker*>()->offsetWheel();
  }

  TriggerFixture fixture;
  // A list rather than a single value, so that a dialog answering twice fails the comparison with
  // one entry.
  std::vector<std::optional<bool>> answers;
  // Stays empty until the first answer, and a later answer replaces it.
  std::optional<TriggerModel> valueWhenAnswered;
};

TEST(TriggerDialogTest, TitleAndButtonsDependOnWhetherTheTriggerIsNew) {
  for (const auto& [locale, isNew, title, buttons] :
       {std::tuple{"en", true, "Add Trigger", std::vector<std::string>{"Cancel", "Save"}},
        std::tuple{"en", false, "Edit Trigger",
                   std::vector<std::string>{"Delete", "Cancel", "Save"}},
        std::tuple{"zh", true, "添加触发器", std::vector<std::string>{"取消", "保存"}},
        std::tuple{"zh", false, "编辑触发器", std::vector<std::string>{"删除", "取消", "保存"}}}) {
    DialogRun run(locale);
    run.open(every({"day"}), isNew);
    const auto& record = run.fixture.dialogs.last();
    EXPECT_EQ(record.objectName, "triggerDialog");
    EXPECT_EQ(record.title, title);
    std::vector<std::string> labels;
    // The names are asked for in a fixed order and missing buttons are skipped. The labels thus
    // show which buttons exist and their texts, not how they are laid out.
    for (const char* name : {"triggerDialogDelete", "triggerDialogCancel", "triggerDialogSave"}) {
      if (QPushButton* b = run.button(name)) {
        labels.push_back(b->text().toStdString());
      }
    }
    EXPECT_EQ(labels, buttons) << title;
  }
}

TEST(TriggerDialogTest, AnUntouchedSaveLeavesEveryKindOfTriggerEqual) {
  // The triggers cover the daily, weekly, monthly, yearly and What If forms, with and without a
  // start or an offset. They are already in the form the editors write, so that even the first
  // draw must leave them alone.
  for (const TriggerModel& trigger :
       {every({"day"}), period("3day", "2025-03-01"), every({"Mon", "Thur"}),
        period("2week", std::nullopt, "Fri"), every({"15"}),
        period("Mar", std::nullopt, std::nullopt, "1day"), every({"3-15"}),
        period("2year", std::nullopt, "10day"), depend("x", std::nullopt, "2day"),
        period("2week", std::nullopt, "1day")}) {
    DialogRun run;
    // Queued before the dialog opens, so that the scripted presenter has its answer ready, and
    // carried out by run().
    run.fixture.dialogs.queue(Scripted::button("save"));
    run.open(trigger);
    run.fixture.run();
    // Exactly one answer is expected, and the trigger is printed because the loop gives no other
    // hint at which one failed.
    EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{true})) << trigger;
    EXPECT_EQ(run.fixture.controller->value(), trigger);
  }
}

TEST(TriggerDialogTest, AnNthBeyondItsWheelIsSavedCorrected) {
  DialogRun run;
  run.fixture.dialogs.queue(Scripted::button("save"));
  // Opening alone rewrites this trigger: "month" becomes "1month", and the 40th day becomes the
  // 31st, the last its wheel offers. Saving then stores the corrected value.
  run.open(period("month", std::nullopt, "40day"));
  run.fixture.run();
  EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(run.fixture.controller->value(), period("1month", std::nullopt, "31day"));
}

TEST(TriggerDialogTest, ARefusedSaveShowsEveryMessageOnItsLineAndKeepsTheDialogOpen) {
  DialogRun run;
  // A daily trigger with an empty start text and an unreadable day.
  run.open(period("3day", "", "zz"));
  // The button is clicked directly instead of through a queued answer, because a scripted answer
  // would end the dialog and the refusal could not be seen on screen.
  run.button("triggerDialogSave")->click();
  // A refused Save must not reach the callback at all, not even with an empty answer.
  EXPECT_TRUE(run.answers.empty());
  EXPECT_EQ(run.fixture.dialogs.openCount(), 1U);
  QLabel* error = run.content()->errorLabel();
  // isHidden() asks about the label's own flag. isVisible() would also need every parent to be on
  // screen, which this scripted dialog does not promise.
  EXPECT_FALSE(error->isHidden());
  EXPECT_EQ(error->text().toStdString(),
            "\"from\" must not be an empty string\n\"on\" must be a valid day value");
  // QStringList::value() gives an empty string for an index outside the list, so a wheel without a
  // selection fails the comparison instead of reading past the end.
  EXPECT_EQ(run.wheelOf("interval")->texts().value(run.wheelOf("interval")->currentIndex()),
            QStringLiteral("3"))
      << "the editor keeps its form";

  // Turning the wheel writes the trigger anew from the form. The empty start and the unreadable
  // day drop out, "3day" with both becomes plain "2day", and the next Save passes.
  TriggerFixture::turnTo(run.wheelOf("interval"), "2");
  run.button("triggerDialogSave")->click();
  EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(run.fixture.controller->value(), period("2day"));
}

TEST(TriggerDialogTest, ANewWhatIfSavedBeforeItsConditionAsksForOne) {
  DialogRun run;
  // Opened as new with an empty condition, the one thing this form cannot do without.
  run.open(depend(""), true);
  run.button("triggerDialogSave")->click();
  EXPECT_EQ(run.content()->errorLabel()->text().toStdString(),
            "\"if\" must not be an empty string");
  auto* field = run.content()->findChild<pages::LabeledTextField*>();
  // The text is typed key by key, so the condition reaches the controller through the field's own
  // signals and not by a direct write.
  QTest::keyClicks(field->lineEdit(), QStringLiteral("rain"));
  run.button("triggerDialogSave")->click();
  EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(run.fixture.controller->value(), depend("rain"));
}

TEST(TriggerDialogTest, EveryEndButSaveGivesBackTheTriggerItOpenedWith) {
  // One way to end the dialog, with the answer it must give.
  struct End {
    const char* name;
    std::optional<const char*> button;  // none: dismissed
    std::optional<bool> answer;
  };
  for (const End& end :
       {End{"cancel", "triggerDialogCancel", std::nullopt},
        End{"dismiss", std::nullopt, std::nullopt}, End{"delete", "triggerDialogDelete", false}}) {
    DialogRun run;
    // This trigger is chosen because opening changes it without any input. Giving it back must
    // therefore undo the correction as well as the edit made below.
    const TriggerModel stored = period("month", std::nullopt, "40day");
    run.open(stored);
    run.fixture.run();
    // Without this check a dialog that had not corrected anything would make the final comparison
    // easier to pass than intended.
    ASSERT_EQ(run.fixture.controller->value(), period("1month", std::nullopt, "31day"))
        << "corrected on the first draw";
    // The second change, now one by hand: the value goes from "31day" to "2day", two steps away
    // from what was stored.
    TriggerFixture::turnTo(run.wheelOf("offset"), "2");
    ASSERT_EQ(run.fixture.controller->value(), period("1month", std::nullopt, "2day"));
    if (end.button) {
      run.button(*end.button)->click();
    } else {
      // Dismissing has no button, so the open dialog is answered through the scripted presenter.
      run.fixture.dialogs.answerOpen(Scripted::dismiss());
    }
    EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{end.answer})) << end.name;
    // The trigger is already back when the callback runs, so a caller that reads the controller
    // there sees the stored value. Delete behaves the same although its answer is false.
    EXPECT_EQ(run.valueWhenAnswered, stored) << end.name;
    EXPECT_EQ(run.fixture.controller->value(), stored) << end.name;
  }
}

TEST(TriggerDialogTest, AScriptedSaveOfATriggerThatFailsItsChecksSavesNothing) {
  DialogRun run;
  // A queued Save ends the scripted dialog even when the checks refuse the trigger. The caller
  // then gets no value, just as after Cancel, and does not take the empty condition for a saved
  // one.
  run.fixture.dialogs.queue(Scripted::button("save"));
  run.open(depend(""), true);
  run.fixture.run();
  EXPECT_EQ(run.answers, (std::vector<std::optional<bool>>{std::nullopt}));
}

TEST(TriggerDialogTest, InTheWindowEnterSavesAndEscapeGivesTheTriggerBack) {
  TriggerFixture fixture;
  QWidget window;
  window.resize(1150, 750);
  window.show();
  pages::QtDialogPresenter presenter(&window);
  // The fixture's services are kept, but the presenter is the Qt one over a shown window, so that
  // keys, focus and visibility are the real ones.
  pages::PageContext context{fixture.texts, presenter, fixture.clipboard, fixture.snackbars,
                             fixture.scheduler};
  std::vector<std::optional<bool>> answers;
  // Returns the dialog while it is still open: showing it does not block, so the test can send
  // keys to it afterwards.
  const auto open = [&](const TriggerModel& trigger) {
    fixture.controller = std::make_shared<engine::TriggerEditController>(trigger);
    pages::showTriggerDialog(context, fixture.container, fixture.controller, false, true,
                             [&](std::optional<bool> saved) { answers.push_back(saved); });
    return presenter.currentDialog();
  };

  QDialog* dialog = open(depend(""));
  ASSERT_NE(dialog, nullptr);
  // Return goes to the dialog itself, as if no field had taken it, and must still count as Save.
  QTest::keyClick(dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible()) << "an empty condition keeps the dialog open";
  auto* error = dialog->findChild<QLabel*>(QStringLiteral("triggerDialogError"));
  ASSERT_NE(error, nullptr);
  // Here isVisible() is the right question, because the dialog stands in a window that is shown.
  EXPECT_TRUE(error->isVisible());
  auto* field = dialog->findChild<pages::LabeledTextField*>();
  // QWidget::focusWidget() names the child that has or would get the focus inside this dialog, so
  // the check does not depend on the window being active.
  EXPECT_EQ(dialog->focusWidget(), field->lineEdit()) << "the condition takes the focus";
  QTest::keyClicks(field->lineEdit(), QStringLiteral("rain"));
  // This time Return is pressed inside the line edit. The field must let it through to Save rather
  // than keep it.
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(fixture.controller->value(), depend("rain"));

  dialog = open(every({"day"}));
  TriggerFixture::turnTo(
      dialog->findChild<pages::WheelPicker*>(QStringLiteral("triggerIntervalWheel")), "4");
  // Edits reach the controller while the dialog is open. Going from every day to every 4 days also
  // adds a start, 2026-03-17, the fixture's day.
  EXPECT_EQ(fixture.controller->value(), period("4day", "2026-03-17"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  // The first dialog's answer is still in the list, so the cancelled one adds an empty second
  // entry.
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true, std::nullopt}));
  // Escape takes back both parts of the edit, the interval and the start date that came with it.
  EXPECT_EQ(fixture.controller->value(), every({"day"}));
}

TEST(TriggerDialogTest, InTheWindowATriggerWithoutAnEditorStartsTheKeyboardOnSave) {
  TriggerFixture fixture;
  QWidget window;
  window.resize(1150, 750);
  window.show();
  pages::QtDialogPresenter presenter(&window);
  pages::PageContext context{fixture.texts, presenter, fixture.clipboard, fixture.snackbars,
                             fixture.scheduler};
  std::vector<std::optional<bool>> answers;
  // A dynCheckP trigger has no editor in this dialog, so there is no field or wheel that could
  // take the first focus.
  fixture.controller = std::make_shared<engine::TriggerEditController>(
      TriggerModel::dynCheckP(model::AskModel{.about = "github_release"}));
  pages::showTriggerDialog(context, fixture.container, fixture.controller, false, true,
                           [&](std::optional<bool> saved) { answers.push_back(saved); });
  QDialog* dialog = presenter.currentDialog();
  ASSERT_NE(dialog, nullptr);
  // The starting focus is read after the dialog is on screen, when showing it has had its effect
  // on the focus.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  ASSERT_NE(dialog->focusWidget(), nullptr);
  EXPECT_EQ(dialog->focusWidget()->objectName(), QStringLiteral("triggerDialogSave"))
      << "Space on the first control must not delete the trigger";
  // Space presses the focused button, so the answer tells which button the keyboard really started
  // on. Delete would have answered false.
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true}));
}

// The dialog follows its editor: picking a From Day adds its line and the field's day, and the
// dialog grows to show them whole; in a low window it stops at the window and scrolls.
TEST(TriggerDialogTest, InTheWindowTheDialogGrowsWithItsEditorUpToTheWindow) {
  TriggerFixture fixture;
  QWidget window;
  window.resize(1150, 750);
  window.show();
  pages::QtDialogPresenter presenter(&window);
  pages::PageContext context{fixture.texts, presenter, fixture.clipboard, fixture.snackbars,
                             fixture.scheduler};
  // Without a start the editor opens at its lowest height, which leaves something to grow when a
  // day is picked.
  fixture.controller = std::make_shared<engine::TriggerEditController>(period("3day"));
  pages::showTriggerDialog(context, fixture.container, fixture.controller, false, true,
                           [](std::optional<bool>) {});
  // A QPointer turns null once the dialog is destroyed, so later uses do not hold on to a dead
  // object.
  QPointer<QDialog> dialog = presenter.currentDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto* scroll =
      dialog->findChild<pages::GrowingScrollArea*>(QStringLiteral("triggerDialogScroll"));
  ASSERT_NE(scroll, nullptr);
  // The dialog fits itself after the layouts have run, a turn of the event loop later.
  const auto settled = [](const std::function<bool()>& check) {
    // Checks again and again for up to a second and returns as soon as the condition holds, so a
    // fast layout costs no extra time. A timeout gives false.
    return QTest::qWaitFor(check, 1000);
  };
  // The viewport must be at least as high as the content asks for, and the scroll bar must be
  // gone. The height alone would miss a bar that still takes up room.
  const auto showsWhole = [&] {
    return scroll->viewport()->height() >= scroll->widget()->sizeHint().height() &&
           !scroll->verticalScrollBar()->isVisible();
  };
  EXPECT_TRUE(showsWhole());
  // Taken before the date is picked, as the measure for the growth further down.
  const int before = dialog->height();

  auto* from = dialog->findChild<pages::DateField*>();
  ASSERT_NE(from, nullptr);
  // Opens the date picker over the trigger dialog and returns at once, which makes the picker the
  // presenter's current dialog.
  from->pick();
  QDialog* picker = presenter.currentDialog();
  ASSERT_NE(picker, nullptr);
  // If no picker had opened, the current dialog would still be the trigger dialog and the search
  // for a calendar would run in the wrong place.
  ASSERT_NE(picker, dialog.data());
  auto* calendar = picker->findChild<QCalendarWidget*>();
  // Three days on from the calendar's own selection is a real change whatever day it opened with.
  const QDate day = calendar->selectedDate().addDays(3);
  calendar->setSelectedDate(day);
  picker->findChild<QPushButton*>(QStringLiteral("datePickerConfirm"))->click();
  // The trigger stores its start as an ISO date, year first, so the picked day is formatted that
  // way for the comparison.
  ASSERT_EQ(fixture.controller->value(), period("3day", day.toString(Qt::ISODate).toStdString()));
  // Growth and full view are waited for separately: the dialog may be higher than before and still
  // not be high enough.
  EXPECT_TRUE(settled([&] { return dialog->height() > before; }));
  EXPECT_TRUE(settled([&] { return showsWhole(); }));
  // The dialog's frame is included here, so its lower border must end inside the window too.
  EXPECT_LE(dialog->frameGeometry().bottom(), window.geometry().bottom());

  // A window lower than the editor keeps the dialog inside it, and the editor scrolls.
  window.resize(1150, 320);
  // At 320 pixels the window is lower than the editor needs. The dialog has to follow the resize
  // while it is open, not just when it is opened.
  EXPECT_TRUE(settled([&] { return dialog->height() <= window.height(); }));
  EXPECT_GE(dialog->geometry().top(), window.geometry().top());
  EXPECT_LE(dialog->geometry().bottom(), window.geometry().bottom());
  // What no longer fits has to stay within reach, and the scroll bar appearing is the sign of
  // that.
  EXPECT_TRUE(settled([&] { return scroll->verticalScrollBar()->isVisible(); }));
  // And room again lets it show everything.
  window.resize(1150, 750);
  EXPECT_TRUE(settled([&] { return showsWhole(); }));
  // Ends the dialog while the presenter, the context and the window it uses still exist. They go
  // out of scope right after.
  dialog->reject();
}

// Opened over a window that stands away from the screen's corner, the weekly dialog of every day
// is centred on that window, and its description of seven day names wraps instead of being cut.
TEST(TriggerDialogTest, InTheWindowTheDialogOpensCentredAndItsDescriptionWraps) {
  // Chinese day names are short enough for one line of the dialog.
  for (const auto& [locale, severalLines] : {std::pair{"en", true}, std::pair{"zh", false}}) {
    // Adds the locale to the failure messages of this turn of the loop.
    SCOPED_TRACE(locale);
    TriggerFixture fixture(locale);
    QWidget window;
    window.resize(1150, 750);
    // The area without task bars and docks. A margin of a tenth on each side turns 1920 by 1080
    // into a window of 1536 by 864 that starts at 192, 108.
    const QRect screen = window.screen()->availableGeometry();
    // Away from the corner and whole on the screen, so that nothing but the window places it.
    window.setGeometry(screen.adjusted(screen.width() / 10, screen.height() / 10,
                                       -screen.width() / 10, -screen.height() / 10));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pages::QtDialogPresenter presenter(&window);
    pages::PageContext context{fixture.texts, presenter, fixture.clipboard, fixture.snackbars,
                               fixture.scheduler};
    // Seven days give the longest weekly description.
    fixture.controller = std::make_shared<engine::TriggerEditController>(
        every({"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"}));
    pages::showTriggerDialog(context, fixture.container, fixture.controller, false, true,
                             [](std::optional<bool>) {});
    QPointer<QDialog> dialog = presenter.currentDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The dialog is fitted and placed in later turns of the event loop, so its position is read
    // after a short wait.
    QTest::qWait(50);
    const QPoint offset = dialog->frameGeometry().center() - window.frameGeometry().center();
    // One pixel is allowed because QRect::center() works in whole numbers: when the two widths
    // differ by an odd amount, the middles cannot match exactly.
    EXPECT_LE(std::abs(offset.x()), 1) << "the dialog stands beside the window's middle";
    EXPECT_LE(std::abs(offset.y()), 1) << "the dialog stands above or below the window's middle";

    auto* description = dialog->findChild<QLabel*>(QStringLiteral("triggerDescription"));
    ASSERT_NE(description, nullptr);
    const QString text = description->text();
    // A day from the middle of the week shows that the names are really listed, in the language of
    // this turn.
    EXPECT_TRUE(text.contains(QString::fromStdString(fixture.texts.pick("星期四", "Thursday"))))
        << text.toStdString();
    EXPECT_TRUE(description->wordWrap());
    // heightForWidth() is the height the wrapped text needs at the label's present width. A lower
    // label would cut off its last line.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()))
        << "the last line of the description is cut";
    if (severalLines) {
      // One and a half line heights separate one line from two. With a spacing of 20 pixels the
      // limit is 30, above a single line and below the 40 of two.
      EXPECT_GT(description->height(), description->fontMetrics().lineSpacing() * 3 / 2)
          << "seven day names do not fit one line of the dialog";
    }
    EXPECT_LE(dialog->width(), pages::ui::kDialogMaxWidth);
    dialog->reject();
  }
}

// ---- The add-trigger menu. ----

TEST(AddTriggerMenuTest, OffersTheFiveFormsWithTodaysExamplesInTheLanguage) {
  // The examples are built from the fixture's day, Tuesday 17 March 2026, hence "Tuesday", "day
  // 17" and "3-17". What If has no condition yet, which leaves the gap after "when".
  for (const auto& [locale, title, rows] :
       {std::tuple{"en", "Add Trigger",
                   std::vector<std::string>{
                       "Daily — e.g., every day, every 3 days",
                       "Weekly — e.g., every week on Tuesday, every 2 weeks on Tuesday",
                       "Monthly — e.g., every month on day 17, every month last Tuesday",
                       "Yearly — e.g., every year 3-17, every year last 10 day",
                       "What If — e.g., when , 3 day before "}},
        std::tuple{"zh", "添加触发器",
                   std::vector<std::string>{"每日 —— 如每天，每 3 天",
                                            "每周 —— 如每周的星期二，每 2 周的星期二",
                                            "每月 —— 如每个月17号，每个月倒数第 1 个星期二",
                                            "每年 —— 如每年3-17，每年倒数第 10 天",
                                            "条件 —— 如当  时， 之前第 3 天"}}}) {
    TriggerFixture fixture(locale);
    // No answer is queued and the callback ignores what it gets, because this test looks just at
    // what the menu was asked to show.
    pages::showAddTriggerMenu(fixture.context(), fixture.container,
                              [](std::optional<EasyTriggerPattern>) {});
    const auto& record = fixture.dialogs.last();
    EXPECT_EQ(record.objectName, "addTriggerMenu");
    EXPECT_EQ(record.title, title);
    std::vector<std::string> texts;
    for (const auto& row : record.rows) {
      // Only the text of a row is compared. Which form a row stands for is checked by the next
      // test.
      texts.push_back(row.text);
    }
    EXPECT_EQ(texts, rows);
  }
}

TEST(AddTriggerMenuTest, AnswersTheChosenFormOrNone) {
  TriggerFixture fixture;
  std::vector<std::optional<EasyTriggerPattern>> answers;
  // One callback serves all the menus, so the answers land in a single list in the order they are
  // given.
  const auto remember = [&](std::optional<EasyTriggerPattern> kind) { answers.push_back(kind); };
  for (std::size_t row = 0; row < 5; ++row) {
    // One answer is queued for each menu right before it opens, so row 0 belongs to the first menu
    // and row 4 to the fifth.
    fixture.dialogs.queue(Scripted::pick(row));
    pages::showAddTriggerMenu(fixture.context(), fixture.container, remember);
  }
  // Leaving the menu must still call back, with no value, so that a caller does not wait for a
  // choice in vain.
  fixture.dialogs.queue(Scripted::dismiss());
  pages::showAddTriggerMenu(fixture.context(), fixture.container, remember);
  // Finishes the pending work of the six menus before their answers are compared.
  fixture.run();
  EXPECT_EQ(answers,
            (std::vector<std::optional<EasyTriggerPattern>>{
                EasyTriggerPattern::daily, EasyTriggerPattern::weekly, EasyTriggerPattern::monthly,
                EasyTriggerPattern::yearly, EasyTriggerPattern::whatIf, std::nullopt}));
}

TEST(AddTriggerMenuTest, ExampleTextJoinsByTheScriptOfLabelAndExamples) {
  using Examples = std::vector<std::string>;
  // The label's script picks the dash and the examples' script picks the comma. "每日" with English
  // examples gets "——" but ", ", while "Weekly" with Chinese day names gets "—" but "，", even
  // though its first example is partly English. Without examples the label stands alone, with
  // neither dash nor prefix, and a single example needs no comma.
  for (const auto& [label, prefix, examples, text] :
       {std::tuple{"Daily", "e.g., ", Examples{}, "Daily"},
        std::tuple{"Daily", "e.g., ", Examples{"every day", "every 3 days"},
                   "Daily — e.g., every day, every 3 days"},
        std::tuple{"每日", "如", Examples{"每天", "每 3 天"}, "每日 —— 如每天，每 3 天"},
        std::tuple{"每日", "如", Examples{"every day", "every 3 days"},
                   "每日 —— 如every day, every 3 days"},
        std::tuple{"Weekly", "e.g., ", Examples{"every week on 星期二", "每 2 周的星期二"},
                   "Weekly — e.g., every week on 星期二，每 2 周的星期二"},
        std::tuple{"What If", "e.g., ", Examples{"when rain"}, "What If — e.g., when rain"}}) {
    EXPECT_EQ(pages::exampleText(label, prefix, examples), text);
  }
}

}  // namespace
}  // namespace qm::test::plans
